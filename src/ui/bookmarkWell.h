#pragma once

#include <QFrame>

#include <filesystem>

class QLabel;
class QPushButton;
class QToolButton;

// The image well of an image layer: shows the name of the picture's file, takes a dropped
// file of any type, and offers Choose..., Reload and Remove. It only reports; the host does
// the work.
class bookmarkWell : public QFrame {
  Q_OBJECT
public:
  explicit bookmarkWell(QWidget* parent = nullptr);

  // The file name shown, or empty for no picture (Reload and Remove are then disabled).
  void setFileName(const QString& name, bool canReload);
  QString fileName() const { return mName; }

  QPushButton* chooseButton;
  QToolButton* menuButton;
  QAction* reloadAction;
  QAction* removeAction;

  static QString kChoose() { return tr("Choose..."); }
  static QString kNoImage() { return tr("No image"); }
  static QString kReload() { return tr("Reload"); }
  static QString kRemove() { return tr("Remove"); }

signals:
  void chooseClicked();
  void fileDropped(const std::filesystem::path& file);
  void reloadRequested();
  void removeRequested();

protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void setHighlighted(bool on);
  QLabel* mLabel;
  QString mName;
};
