#pragma once

#include "ui/buttonPanel.h"

#include <memory>
#include <vector>

class DocumentController;
class IRTargetDescription;
class QPushButton;
class QScrollArea;
class exportOptionsPanel;
class iconButton;

// The current icon's targets down the left of the document window, each with its "include in
// build" box and, while the pointer is over it, its export options button; the build menu at
// the bottom. Files and folders dropped on a target (or on the column, for the current
// target) get that target's icon.
class TargetColumn : public buttonPanel {
  Q_OBJECT
public:
  TargetColumn(DocumentController& controller, QWidget* parent);
  ~TargetColumn() override;

  const std::vector<iconButton*>& buttons() const { return mButtons; }
  QPushButton* buildMenuButton() const { return mBuildMenu; }
  // Shows the current icon's targets afresh.
  void fill();
  void showSelection();
  // Asks, then removes the target of the button at `index` (an undo step).
  void removeAt(int index);
  // The export options panel of a target button, opened as its popup (the button stays
  // locked while it is open). Null for targets without a panel.
  exportOptionsPanel* showExportOptions(iconButton* button);

signals:
  void targetChosen(const std::shared_ptr<IRTargetDescription>& target);

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void wireButton(iconButton* button);
  void rightClicked(iconButton* button, const QPoint& where);
  void layout();

  DocumentController& mController;
  std::vector<iconButton*> mButtons;
  QPushButton* mBuildMenu = nullptr;
  QScrollArea* mScroll = nullptr;
  QWidget* mStrip = nullptr; // the buttons' parent inside the scroll area
};
