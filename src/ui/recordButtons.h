#pragma once

#include <QPoint>
#include <QSize>

#include <functional>
#include <vector>

class QWidget;
class iconButton;

// The button lists of the document window (icons, targets, styles): their sizes and how their
// buttons come and go.
namespace recordButtons {

constexpr QSize kRecordButtonSize{96, 76};
constexpr QSize kStyleButtonSize{64, 80};
constexpr int kButtonGap = 12;

// A shown button of that size with a picture of `pictureSize` points, in `panel`.
iconButton* make(QWidget* panel, QSize size, int pictureSize);
// Takes every button away (deleted once the event loop gets to them: one of them may be the
// sender of the signal being handled).
void clear(std::vector<iconButton*>& list);
// Takes one button away.
void remove(std::vector<iconButton*>& list, int index);
// The right-click menu of an icon or target button: "Rename" edits its caption in place,
// "Remove ..." calls `removeAt` with the button's index in `list`.
void showRecordMenu(const std::vector<iconButton*>& list, iconButton* button, QPoint where,
                    const std::function<void(int index)>& removeAt);
// Marks `chosen` selected and the others not.
void select(const std::vector<iconButton*>& list, const iconButton* chosen);

} // namespace recordButtons
