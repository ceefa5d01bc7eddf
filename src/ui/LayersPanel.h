#pragma once

#include "ui/buttonPanel.h"

#include <memory>
#include <vector>

class DocumentController;
class IRTargetLayer;
class QListWidgetItem;
class QToolButton;
class layerList;

// The current target's layers, topmost first, with their visibility boxes, names and clip
// badges, and the toolbar below them: add a layer, the layer's shadow, delete the layer. The
// selected row is the controller's current layer.
class LayersPanel : public buttonPanel {
  Q_OBJECT
public:
  LayersPanel(DocumentController& controller, QWidget* parent);

  layerList* list() const { return mList; }
  // The toolbar sits outside the panel, under it in the window.
  QWidget* toolbar() const { return mToolbar; }
  // Shows the current target's layers afresh, keeping the current layer selected.
  void fill();
  // The layer of a row, or none.
  std::shared_ptr<IRTargetLayer> layerOfRow(int row) const;
  // The toolbar's commands.
  void showAddLayerMenu();
  void showEffectsMenu();
  void confirmDeleteLayer();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void buildToolbar(QWidget* toolbarParent);
  void selectionChanged();
  void itemChanged(QListWidgetItem* row);
  void rowMoved(int from, int to);
  void updateToolbar();

  DocumentController& mController;
  layerList* mList = nullptr;
  QWidget* mToolbar = nullptr;
  QToolButton* mAddButton = nullptr;
  QToolButton* mEffectsButton = nullptr;
  QToolButton* mDeleteButton = nullptr;
  bool mFilling = false;
  bool mEditingRow = false;
};
