/*
 * Builds the export options that sit in a bitmap save dialog: a format menu, three digit-only
 * fields for width, height and dpi, and a compression box. settings() packs the controls into a
 * Dictionary and setSettings() restores them. Once setSavePanel() hands over a QFileDialog, every
 * format change rewrites that dialog's name filter, default suffix and typed file name. Until a
 * dialog is set, format changes touch nothing, so the constructor's own setSettings(nullptr) is
 * harmless.
 */
#include "ui/IRExportPanel.h"

#include "engine/IRBitmapExport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

// The save panel's filter and extension of a format.
std::pair<QString, QString> fileTypeOf(const QString& format) {
  // Only the id "public.tiff" maps to TIFF. Every other id falls back to PNG, including an empty
  // id from a menu with no rows.
  if (format == "public.tiff")
    return {IRExportPanel::tr("TIFF image (*.tiff *.tif)"), "tiff"};
  return {IRExportPanel::tr("PNG image (*.png)"), "png"};
}

// The validator accepts zero to five ASCII digits, so an empty field is valid and the largest
// value is 99999. Signs, spaces and decimals are refused. The validator belongs to the field.
QLineEdit* digitsField(QWidget* parent, const QString& placeholder, const QString& text) {
  auto* field = new QLineEdit(text, parent);
  field->setPlaceholderText(placeholder);
  field->setMaxLength(5);
  field->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), field));
  field->setFixedWidth(64);
  field->setAlignment(Qt::AlignRight);
  return field;
}

} // namespace

IRExportPanel::IRExportPanel(QWidget* parent) : QWidget(parent) {
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 8, 0, 0);
  formatSelector = new QComboBox(this);
  // Each format id is kept as item data, and ids other than "public.tiff" are captioned as PNG.
  // Row order follows supportedFormats(), so row 0, the default, is whichever format comes first.
  for (const std::string& format : IRBitmapExport::supportedFormats()) {
    const QString id = QString::fromStdString(format);
    formatSelector->addItem(id == "public.tiff" ? tr("TIFF image") : tr("PNG image"), id);
  }
  layout->addWidget(new QLabel(kCaptionFormat(), this), 0, 0, Qt::AlignRight);
  layout->addWidget(formatSelector, 0, 1, Qt::AlignLeft);
  // The field texts are only set here: setSettings(nullptr) sets just the compression box and the
  // format row.
  iconWidth = digitsField(this, tr("Width"), "1024");
  iconHeight = digitsField(this, tr("Height"), "1024");
  iconDPI = digitsField(this, tr("DPI"), "72");
  auto* size = new QHBoxLayout;
  size->addWidget(iconWidth);
  size->addWidget(new QLabel(QStringLiteral("\u00d7"), this));
  size->addWidget(iconHeight);
  size->addWidget(new QLabel(tr("at"), this));
  size->addWidget(iconDPI);
  size->addWidget(new QLabel(tr("dpi"), this));
  size->addStretch(1);
  layout->addWidget(new QLabel(kCaptionSize(), this), 1, 0, Qt::AlignRight);
  layout->addLayout(size, 1, 1);
  useCompression = new QCheckBox(kCaptionCompression(), this);
  layout->addWidget(useCompression, 2, 1);
  // This is connected after the rows are added, and while no dialog is set formatChanged returns
  // at once.
  connect(formatSelector, &QComboBox::currentIndexChanged, this, &IRExportPanel::formatChanged);
  setSettings(nullptr);
}

void IRExportPanel::setSavePanel(QFileDialog* panel) {
  mpanel = panel;
  // This applies the current format to the new dialog at once, without waiting for the menu to
  // change.
  formatChanged();
}

DictionaryPtr IRExportPanel::settings() const {
  // Every value but "compress" is stored as text, and the fields may be empty. The defaults give
  // width "1024", height "1024", dpi "72" and compress true.
  return Dictionary::make({{"format", formatSelector->currentData().toString().toStdString()},
                           {"width", iconWidth->text().toStdString()},
                           {"height", iconHeight->text().toStdString()},
                           {"dpi", iconDPI->text().toStdString()},
                           {"compress", useCompression->isChecked()}});
}

void IRExportPanel::setSettings(const DictionaryPtr& settings) {
  if (!settings) {
    useCompression->setChecked(true);
    formatSelector->setCurrentIndex(0);
    return;
  }
  // A format that is not offered selects the first row.
  const int row =
      formatSelector->findData(QString::fromStdString(settings->value("format").toString("")));
  formatSelector->setCurrentIndex(row < 0 ? 0 : row);
  iconWidth->setText(QString::fromStdString(settings->value("width").toString("")));
  iconHeight->setText(QString::fromStdString(settings->value("height").toString("")));
  iconDPI->setText(QString::fromStdString(settings->value("dpi").toString("")));
  useCompression->setChecked(settings->value("compress").toBool(false));
}

void IRExportPanel::formatChanged() {
  if (!mpanel)
    return;
  const auto [filter, extension] = fileTypeOf(formatSelector->currentData().toString());
  mpanel->setNameFilter(filter);
  mpanel->setDefaultSuffix(extension);
  // The name typed so far keeps its stem and takes the new extension.
  const QStringList chosen = mpanel->selectedFiles();
  if (!chosen.isEmpty()) {
    const QFileInfo file(chosen.front());
    if (!file.completeBaseName().isEmpty() && !file.isDir())
      mpanel->selectFile(file.completeBaseName() + "." + extension);
  }
}
