/*
 * Fills a family combo box and a style combo box from paletteOps::fontFamilies and reports the
 * face the user picks as a font name. The family menu is built once: a system font row tagged -1,
 * a separator, then each catalog family tagged with its catalog index and drawn in its own font.
 * Picking a family rebuilds the style menu from that family's faces, selects its regular face and
 * emits fontChosen. Every rebuild raises the updating flag, so the handlers do nothing while the
 * menus are being changed.
 */
#include "ui/fontMenus.h"

#include "model/IRTextLayer.h"
#include "ui/paletteOps.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>

namespace {

// Family rows carry the family's index in the catalog; the system font row carries -1.
constexpr int kSystemRow = -1;

} // namespace

fontMenus::fontMenus(QComboBox* family, QComboBox* style, QObject* parent)
    : QObject(parent), mFamily(family), mStyle(style) {
  // Both are connected to activated, which Qt raises only for user choices, so the setCurrentIndex
  // calls in load and familyChosen never reach these handlers.
  connect(mFamily, &QComboBox::activated, this, &fontMenus::familyChosen);
  connect(mStyle, &QComboBox::activated, this, &fontMenus::styleChosen);
}

void fontMenus::fillFamilies() {
  if (mFilled)
    return;
  mFilled = true;
  // The previous value is restored at the end instead of cleared, so a nested call leaves the
  // caller's flag raised.
  const bool was = std::exchange(updating, true);
  const QFont systemFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  mFamily->addItem(kSystemFont(), kSystemRow);
  mFamily->setItemData(0, systemFont, Qt::FontRole);
  // Row 1 is a separator, so catalog families start at row 2; load relies on this.
  mFamily->insertSeparator(1);
  const auto& families = paletteOps::fontFamilies();
  for (size_t i = 0; i < families.size(); ++i) {
    mFamily->addItem(families[i].name, int(i));
    QFont own(families[i].name);
    own.setPointSizeF(systemFont.pointSizeF());
    mFamily->setItemData(mFamily->count() - 1, own, Qt::FontRole);
  }
  updating = was;
}

void fontMenus::fillStyles(int familyRow) {
  const bool was = std::exchange(updating, true);
  mStyle->clear();
  const int index = mFamily->itemData(familyRow).toInt();
  const QFont systemFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  const auto& families = paletteOps::fontFamilies();
  // The system row, or an index past the current catalog, gets a single Regular row tagged with
  // kSystemFontName.
  if (index == kSystemRow || index >= int(families.size())) {
    mStyle->addItem(kRegular(), QString(kSystemFontName));
    mStyle->setItemData(0, systemFont, Qt::FontRole);
  } else {
    for (const auto& face : families[size_t(index)].faces) {
      mStyle->addItem(face.styleName, face.fontName);
      QFont own(families[size_t(index)].name);
      own.setStyleName(face.styleName);
      own.setPointSizeF(systemFont.pointSizeF());
      mStyle->setItemData(mStyle->count() - 1, own, Qt::FontRole);
    }
  }
  mStyle->setEnabled(mStyle->count() > 1);
  updating = was;
}

void fontMenus::load(const QString& fontName) {
  fillFamilies();
  const bool was = std::exchange(updating, true);
  int familyRow = 0;
  QString faceName = fontName;
  if (!fontName.startsWith('.')) {
    const auto [family, resolvedName] = paletteOps::resolveFont(fontName.toStdString());
    const int found = family.isEmpty() ? -1 : mFamily->findText(family, Qt::MatchExactly);
    // An empty or unknown family, or a match on row 0 or 1, falls back to the system row; for
    // example, findText returning -1 selects row 0.
    familyRow = found > 1 ? found : 0;
    if (!resolvedName.isEmpty())
      faceName = resolvedName;
  }
  mFamily->setCurrentIndex(familyRow);
  fillStyles(familyRow);
  // The stored name when the family lists it, else the face it draws with.
  int styleRow = mStyle->findData(fontName);
  // If neither name is listed, styleRow stays -1, so no style is selected and fontName returns an
  // empty string.
  if (styleRow < 0)
    styleRow = mStyle->findData(faceName);
  mStyle->setCurrentIndex(styleRow);
  updating = was;
}

QString fontMenus::fontName() const {
  return mStyle->currentIndex() < 0 ? QString() : mStyle->currentData().toString();
}

void fontMenus::familyChosen(int row) {
  if (updating)
    return;
  fillStyles(row);
  // A new family starts on its regular face, which is then the label's font.
  if (mStyle->count() > 0) {
    QStringList styles;
    for (int i = 0; i < mStyle->count(); ++i)
      styles << mStyle->itemText(i);
    const int face = regularFace(styles);
    mStyle->setCurrentIndex(face);
    // This is called directly because setCurrentIndex does not raise activated.
    styleChosen(face);
  }
}

int fontMenus::regularFace(const QStringList& styleNames) {
  // The names families give their upright, normal-weight face, most usual first.
  static const char* const kRegularNames[] = {"Regular", "Book", "Roman", "Normal", "Medium"};
  for (const char* name : kRegularNames) {
    // Matches are exact and case-sensitive, and the list order decides, so the styles {"Bold",
    // "Book", "Regular"} give 2, not 1.
    const auto found = styleNames.indexOf(QString::fromLatin1(name));
    if (found >= 0)
      return int(found);
  }
  return 0;
}

void fontMenus::styleChosen(int row) {
  if (updating || row < 0)
    return;
  emit fontChosen(mStyle->itemData(row).toString());
}
