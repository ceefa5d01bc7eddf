#pragma once

#include "model/IRKeys.h"

#include <QComboBox>

#include <memory>
#include <string>

class cvNotificationListener;

// A pop-up menu that picks one fill of a document's fill table by ID, sorted by name, with a
// last row that asks for the style sheet editor. It rebuilds itself when the table it shows is
// announced as changed ("styleSheetEditor.changedSheet" with that table).
class stylesSelector : public QComboBox {
  Q_OBJECT
public:
  explicit stylesSelector(QWidget* parent = nullptr);
  ~stylesSelector() override;

  // The table shown (not owned; the document window's). Rebuilds the menu.
  void setAvailableStyles(const IRStyleSheet* styles);
  const IRStyleSheet* availableStyles() const { return mavailableStyles; }
  void updateStyleList();

  // The ID of the selected fill, or empty. Setting selects that fill's row (no row when no
  // fill has the ID) without raising changeStyle.
  std::string styleID() const;
  void setStyleID(const std::string& id);

  static constexpr const char* kEditRowTag = "*-*-EDITSTYLE-*-*";
  static QString kCaptionEditColorsGradients() { return tr("Edit colors & gradients..."); }

protected:
  // The chosen fill's name, shortened with an ellipsis where the menu is too narrow for it (the
  // whole name is in the tool tip).
  void paintEvent(QPaintEvent* event) override;

signals:
  // The user picked a fill.
  void changeStyle();
  // The user chose the edit row; the selection stays where it was.
  void editStyles();

private:
  void chosen(int index);
  const IRStyleSheet* mavailableStyles = nullptr;
  bool updating = false;
  int mrowAtPopup = -1;
  std::shared_ptr<cvNotificationListener> mListener;
};
