#pragma once

#include "base/Value.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLineEdit;

// The accessory of the bitmap export's save panel: format (PNG or TIFF), pixel width and
// height, resolution, and compression. Its settings are the window's
// `exportBitmapSettings` ({"format", "width", "height", "dpi", "compress"}); the size fields
// take at most five digits.
class IRExportPanel : public QWidget {
  Q_OBJECT
public:
  explicit IRExportPanel(QWidget* parent = nullptr);

  // The save panel it sits in: choosing a format restricts the panel to that file type.
  void setSavePanel(QFileDialog* panel);
  DictionaryPtr settings() const;
  // Nil: PNG with compression on and the fields' defaults (1024 x 1024 at 72 dpi).
  void setSettings(const DictionaryPtr& settings);

  QComboBox* formatSelector;
  QLineEdit* iconWidth;
  QLineEdit* iconHeight;
  QLineEdit* iconDPI;
  QCheckBox* useCompression;

  static QString kCaptionFormat() { return tr("Format"); }
  static QString kCaptionSize() { return tr("Pixel size"); }
  static QString kCaptionCompression() { return tr("Use compression"); }

private:
  void formatChanged();
  QFileDialog* mpanel = nullptr;
};
