#pragma once

#include "ui/buttonPanel.h"

#include <memory>
#include <vector>

class DocumentController;
class IRIconDescription;
class iconButton;

// The row of the document's icons at the top left of the document window. Collapsed it shows
// the current icon only; while the pointer is over it, it expands to show them all. A click
// chooses an icon, a double click on a caption renames it, a right click offers renaming and
// removal.
class IconRow : public buttonPanel {
  Q_OBJECT
public:
  IconRow(DocumentController& controller, QWidget* parent);
  ~IconRow() override;

  const std::vector<iconButton*>& buttons() const { return mButtons; }
  bool expanded() const { return mExpanded; }
  // Shows the document's icons afresh.
  void fill();
  // The current icon's button is the selected one.
  void showSelection();
  void refreshPictures();
  // Asks, then removes the icon of the button at `index` (an undo step).
  void removeAt(int index);

signals:
  // The user chose another icon.
  void iconChosen(const std::shared_ptr<IRIconDescription>& icon);

private:
  void layout(bool expanded);
  void rightClicked(iconButton* button, const QPoint& where);

  DocumentController& mController;
  std::vector<iconButton*> mButtons;
  bool mExpanded = false;
};
