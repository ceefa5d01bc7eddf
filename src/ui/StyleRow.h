#pragma once

#include "ui/buttonPanel.h"

#include <memory>
#include <vector>

class DocumentController;
class IRTargetStyle;
class QScrollArea;
class iconButton;

// The styles offered for the current target, in a row that scrolls sideways: each button
// shows the target in that style (the user's own version of it where there is one; the
// selected style shows the target as it is). A click switches the style, a right click
// offers "Reset style".
class StyleRow : public buttonPanel {
  Q_OBJECT
public:
  StyleRow(DocumentController& controller, QWidget* parent);
  ~StyleRow() override;

  const std::vector<iconButton*>& buttons() const { return mButtons; }
  // Shows the current target's styles afresh.
  void fill();
  // Renders every button's picture again.
  void updatePictures();
  // Renders the selected style's picture again (after a burst of edits).
  void updateSelectedPicture();
  // The style button's "Reset style".
  void resetStyle(iconButton* button);
  void removeAt(int index);

signals:
  void styleChosen(const std::shared_ptr<IRTargetStyle>& style);

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void layout();
  void showPicture(iconButton* button);

  DocumentController& mController;
  std::vector<iconButton*> mButtons;
  QScrollArea* mScroll = nullptr;
  QWidget* mStrip = nullptr;
};
