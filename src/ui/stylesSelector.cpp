/*
 * Keeps a combo box of fills in step with a fill table. updateStyleList rebuilds the rows, sorted
 * by name, adds a trailing edit row, and keeps the selection by ID across the rebuild. A listener
 * registered with the notification centre triggers that rebuild when the shown table is announced
 * as changed. The updating flag is saved and restored around each programmatic change, and chosen
 * ignores those changes.
 */
#include "ui/stylesSelector.h"

#include "base/cvNotificationCenter.h"
#include "model/IRFiller.h"
#include "ui/paletteOps.h"

#include <QAbstractItemView>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

namespace {

class selectorListener : public cvNotificationListener {
public:
  explicit selectorListener(stylesSelector* owner) : mOwner(owner) {}
  void notificationReceived(const std::string& name, const std::any& value1,
                            const std::any&) override {
    // any_cast on a pointer yields null when value1 holds another type, so other payloads are
    // ignored. The selector's destructor nulls mOwner, and after that notifications do nothing.
    const auto* table = std::any_cast<IRStyleSheet*>(&value1);
    if (mOwner && name == "styleSheetEditor.changedSheet" && table &&
        *table == mOwner->availableStyles())
      mOwner->updateStyleList();
  }
  stylesSelector* mOwner;
};

} // namespace

stylesSelector::stylesSelector(QWidget* parent) : QComboBox(parent) {
  setIconSize({12, 12});
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(8);
  connect(this, &QComboBox::activated, this, &stylesSelector::chosen);
  // The row to go back to after the edit row: the last fill row shown, however it was chosen.
  connect(this, &QComboBox::currentIndexChanged, this, [this](int row) {
    // Only rows other than the edit row are recorded, including -1 for no row.
    if (row < 0 || itemData(row).toString() != kEditRowTag)
      mrowAtPopup = row;
    setToolTip(row < 0 ? QString() : itemText(row));
  });
  mListener = std::make_shared<selectorListener>(this);
  cvNotificationCenter::shared().listen(mListener, "styleSheetEditor.changedSheet");
}

stylesSelector::~stylesSelector() {
  static_cast<selectorListener&>(*mListener).mOwner = nullptr;
}

void stylesSelector::setAvailableStyles(const IRStyleSheet* styles) {
  mavailableStyles = styles;
  updateStyleList();
}

void stylesSelector::updateStyleList() {
  // A null table leaves the rows as they are.
  if (!mavailableStyles)
    return;
  const bool was = std::exchange(updating, true);
  // The ID is read before clear() and reselected afterwards. If no fill has it any more,
  // setStyleID leaves no row selected.
  const std::string remembered = styleID();
  std::vector<std::shared_ptr<IRFiller>> fills;
  for (const auto& [id, fill] : *mavailableStyles)
    if (fill)
      fills.push_back(fill);
  // stable_sort keeps table order among fills with equal names.
  std::stable_sort(fills.begin(), fills.end(),
                   [](const auto& a, const auto& b) { return a->name() < b->name(); });
  clear();
  for (const auto& fill : fills)
    addItem(paletteOps::fillMenuIcon(*fill), QString::fromStdString(fill->name()),
            QString::fromStdString(fill->ID()));
  insertSeparator(count());
  addItem(kCaptionEditColorsGradients(), QString(kEditRowTag));
  // The open menu is as wide as its longest row, however narrow the closed one is.
  int widest = 0;
  for (int row = 0; row < count(); ++row)
    widest = std::max(widest, fontMetrics().horizontalAdvance(itemText(row)));
  view()->setMinimumWidth(widest + iconSize().width() + 48);
  setCurrentIndex(-1);
  if (!remembered.empty())
    setStyleID(remembered);
  updating = was;
}

std::string stylesSelector::styleID() const {
  const int row = currentIndex();
  if (row < 0)
    return "";
  const QString tag = itemData(row).toString();
  return tag == kEditRowTag ? "" : tag.toStdString();
}

void stylesSelector::setStyleID(const std::string& id) {
  const bool was = std::exchange(updating, true);
  const int row = id.empty() ? -1 : findData(QString::fromStdString(id));
  setCurrentIndex(row);
  updating = was;
}

void stylesSelector::chosen(int index) {
  if (updating)
    return;
  if (itemData(index).toString() != kEditRowTag) {
    emit changeStyle();
    return;
  }
  // The edit row is no choice: the selection goes back to the fill it was on.
  const bool was = std::exchange(updating, true);
  // mrowAtPopup is the last fill row shown, so the selection returns to it. editStyles is held
  // back when there is no table.
  setCurrentIndex(mrowAtPopup);
  updating = was;
  if (mavailableStyles)
    emit editStyles();
}

void stylesSelector::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  // The icon and a 4-pixel gap come off the text room only when there is an icon.
  const int room = field.width() - (option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4);
  option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, room);
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
