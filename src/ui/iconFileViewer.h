#pragma once

#include "ui/menuHost.h"

#include <QByteArray>
#include <QMainWindow>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class iconReader;
class QListWidget;

// A read-only window listing every image inside an .icns or .ico file: each element's picture
// with its identifier, pixel size and resolution. Nothing in the file can be changed here.
class iconFileViewer : public QMainWindow, public menuHost {
  Q_OBJECT
public:
  explicit iconFileViewer(QWidget* parent = nullptr);
  ~iconFileViewer() override;

  // Reads the file as the type identifier says. False, after telling the user why through
  // `showAlert`, when it cannot be read; the window is then not shown.
  bool openFile(const std::filesystem::path& file, const std::string& typeIdentifier);
  const std::shared_ptr<iconReader>& elements() const { return maIcon; }
  QListWidget* list() const { return mList; }
  // The side of the element pictures in the list, in points.
  int thumbnailSize() const { return mThumbnail; }

  void enableMenuItems(menuEnabler& menus) override;
  bool runMenuItem(menuItem item) override;

  // How the reader's alert reaches the user (message, details); tests replace it.
  std::function<void(const QString& message, const QString& details)> showAlert;
  static std::function<QString()> defaultBackgroundName;

signals:
  void menusNeedUpdate();

private:
  class backgroundView;
  void fillList();

  std::shared_ptr<iconReader> maIcon;
  QByteArray mFileBytes;
  QListWidget* mList = nullptr;
  backgroundView* mBackground = nullptr;
  int mThumbnail = 64;
};
