// The properties palette: its controls and their places. Loading and editing are in
// PropertiesPaletteEdit.cpp.
#include "ui/PropertiesPalette.h"

#include "model/IRLayerProperties.h"
#include "ui/bookmarkWell.h"
#include "ui/fontMenus.h"
#include "ui/rotationField.h"
#include "ui/sliderField.h"
#include "ui/stylesSelector.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include <cmath>

namespace {

using Kind = IRKeys::layerType;

// Controls start at x = 81. A caption spans x = 4 to 75, leaving 6 points before its control.
constexpr int kFieldLeft = 81;
constexpr int kFieldWidth = 165;

// A caption right-aligned against the control at `y` that starts at kFieldLeft.
QLabel* fieldLabel(const QString& text, QWidget* page, int y) {
  auto* label = new QLabel(text, page);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setGeometry(4, y, kFieldLeft - 10, 22);
  return label;
}

// Slider fields hold whole numbers: hundredths of the property's value.
void setSliderRange(sliderField* field, const IRLayerProperty& property, Kind kind) {
  // Example: a range of 0.1 to 4 becomes 10 to 400, so every value these fields hold is a
  // hundredth of the property's value.
  const IRValueRange range = property.sliderFor(kind);
  field->setRange(int(std::lround(range.minimum * 100)), int(std::lround(range.maximum * 100)));
}

// The range depends on the layer kind, so one property can get different ranges on different
// pages.
sliderField* slider(QWidget* page, int y, const IRLayerProperty& property, Kind kind) {
  auto* field = new sliderField(page);
  setSliderRange(field, property, kind);
  field->setGeometry(kFieldLeft, y, kFieldWidth, 22);
  return field;
}

stylesSelector* selector(QWidget* page, int x, int y) {
  auto* menu = new stylesSelector(page);
  // The width is 246 − x, so every selector ends at x = 246: 165 wide from 81, 164 from 82.
  menu->setGeometry(x, y, 246 - x, 24);
  return menu;
}

} // namespace

const std::vector<std::pair<QString, int>>& PropertiesPalette::blendModes() {
  // The static table is built on first call, so its tr() captions are fixed in the language
  // current at that moment. Its order is the menu's order.
  static const std::vector<std::pair<QString, int>> rows = {{tr("Normal"), 0},
                                                            {{}, -1},
                                                            {tr("Darken"), 4},
                                                            {tr("Multiply"), 1},
                                                            {tr("Color burn"), 7},
                                                            {{}, -1},
                                                            {tr("Lighten"), 5},
                                                            {tr("Screen"), 2},
                                                            {tr("Color dodge"), 6},
                                                            {{}, -1},
                                                            {tr("Overlay"), 3},
                                                            {tr("Softlight"), 8},
                                                            {tr("Hard light"), 9},
                                                            {tr("Difference"), 10},
                                                            {tr("+ Darker"), 26},
                                                            {tr("+ Lighter"), 27},
                                                            {{}, -1},
                                                            {tr("Hue"), 12},
                                                            {tr("Saturation"), 13},
                                                            {kColor(), 14},
                                                            {tr("Luminosity"), 15},
                                                            {{}, -1},
                                                            {tr("Combined"), 18}};
  // Numbers are blend mode values, not positions. A caller must look up a mode by item data, not
  // by row.
  return rows;
}

PropertiesPalette::PropertiesPalette(QWidget* parent) : QFrame(parent) {
  setObjectName("PropertiesPalette");
  // The controls stand within 248 points (a scroll bar may take the rest of the column) and
  // 300 points down.
  setMinimumWidth(248);
  // Controls fit within 248 points of width. The maximum leaves a few points for the column's
  // scroll bar.
  setMaximumWidth(257);
  setMinimumHeight(300);
  setStyleSheet("#PropertiesPalette { border: 1px solid #B3B3B3; "
                "background: rgba(255, 255, 255, 36); }");
  // A page switch starts this 16 ms single shot. Switching again before it fires restarts it, so
  // the rotation fields are tickled once, after the last switch.
  tickler.setSingleShot(true);
  tickler.setInterval(16);
  // The controls must exist before wireEdits connects them, and updateProperties loads them only
  // after both.
  buildControls();
  wireEdits();
  updateProperties();
}

void PropertiesPalette::buildControls() {
  layerBlendMode = new QComboBox(this);
  layerBlendMode->setGeometry(11, 11, 102, 22);
  // Every table entry adds exactly one combo row, a separator included, so combo row i stands for
  // blendModes()[i].
  for (const auto& [caption, mode] : blendModes()) {
    if (mode < 0)
      layerBlendMode->insertSeparator(layerBlendMode->count());
    else
      layerBlendMode->addItem(caption, mode);
  }
  layerOpacity = new sliderField(this);
  // Opacity takes the generic kind's range, since it is the same for all layer kinds.
  setSliderRange(layerOpacity, IRLayerProperties::opacity, Kind::generic);
  layerOpacity->setGeometry(125, 11, 120, 22);
  layerOpacity->setToolTip(kOpacity());

  kindPages = new QStackedWidget(this);
  kindPages->setGeometry(0, 43, 256, 257);
  // The order here must match pageIndex: 0 is an empty page, then shape, user image, text, fixed
  // image and patch. The stack owns every page.
  kindPages->addWidget(new QWidget);
  kindPages->addWidget(buildShapePage());
  kindPages->addWidget(buildImagePage());
  kindPages->addWidget(buildTextPage());
  kindPages->addWidget(buildFixedImagePage());
  kindPages->addWidget(buildPatchPage());
  connect(kindPages, &QStackedWidget::currentChanged, this, [this] { tickler.start(); });
  connect(&tickler, &QTimer::timeout, this, [this] {
    imageRotation->tickleFrame();
    labelRotation->tickleFrame();
  });
}

QWidget* PropertiesPalette::buildShapePage() {
  auto* page = new QWidget;
  fieldLabel(kBackground(), page, 64);
  backgroundSelector = selector(page, kFieldLeft, 64);
  fieldLabel(kBorder(), page, 124);
  borderSelector = selector(page, kFieldLeft, 124);
  fieldLabel(kWidth(), page, 156);
  borderThickness = slider(page, 156, IRLayerProperties::borderWidth, Kind::shape);
  macSquareInset = new QCheckBox(kCaptionInset(), page);
  macSquareInset->setGeometry(10, 187, 200, 20);
  // Only this caption is kept as a member; the other captions are not stored.
  shapeInsetLabel = fieldLabel(kColor(), page, 212);
  shapeInsetFill = selector(page, kFieldLeft, 212);
  return page;
}

QWidget* PropertiesPalette::buildImagePage() {
  auto* page = new QWidget;
  fieldLabel(kScale(), page, 43);
  imageScale = slider(page, 43, IRLayerProperties::scale, Kind::userImage);
  imageFile = new bookmarkWell(page);
  imageFile->setGeometry(11, 75, 234, 25);
  imageFile->chooseButton->setToolTip(kChooseImage());
  imageColorize = new QCheckBox(kColor(), page);
  imageColorize->setGeometry(11, 113, 68, 20);
  imageFill = selector(page, 82, 112);
  fieldLabel(kRotation(), page, 144);
  imageRotation = new rotationField(page);
  imageRotation->flipped = true;
  imageRotation->move(82, 144);
  return page;
}

QWidget* PropertiesPalette::buildTextPage() {
  auto* page = new QWidget;
  labelCaption = new QLineEdit(page);
  labelCaption->setGeometry(11, 43, 234, 22);
  labelCaption->setPlaceholderText(kLabelCue());
  labelFontFamily = new QComboBox(page);
  labelFontFamily->setGeometry(12, 74, 129, 22);
  labelFontFamily->setMaxVisibleItems(20);
  labelTextFont = new QComboBox(page);
  labelTextFont->setGeometry(153, 74, 90, 22);
  // One fontMenus object drives both the family and the font combos, and it belongs to the
  // palette.
  mFonts = new fontMenus(labelFontFamily, labelTextFont, this);
  fieldLabel(kColor(), page, 107);
  labelColor = selector(page, kFieldLeft, 107);
  fieldLabel(kSize(), page, 139);
  // Text size edits the scale property with the text kind's range.
  labelSize = slider(page, 139, IRLayerProperties::scale, Kind::text);
  labelSize->setToolTip(tr("Text Size"));
  labelAllCaps = new QCheckBox(kAllCapitals(), page);
  labelAllCaps->setGeometry(kFieldLeft, 173, 160, 20);
  fieldLabel(kRotation(), page, 205);
  labelRotation = new rotationField(page);
  labelRotation->flipped = true;
  labelRotation->move(kFieldLeft, 205);
  increaseLegibility = new QCheckBox(kCaptionIncreaseReadability(), page);
  increaseLegibility->setGeometry(kFieldLeft, 237, kFieldWidth, 20);
  increaseLegibility->setToolTip(kHelpTagIncreaseReadability());
  return page;
}

QWidget* PropertiesPalette::buildFixedImagePage() {
  auto* page = new QWidget;
  fixedImageUseMask = new QCheckBox(kUseMask(), page);
  fixedImageUseMask->setGeometry(11, 43, 230, 20);
  return page;
}

QWidget* PropertiesPalette::buildPatchPage() {
  auto* page = new QWidget;
  fieldLabel(kScale(), page, 43);
  appPatchScale = slider(page, 43, IRLayerProperties::scale, Kind::applicationPatch);
  appPatcher = new QButtonGroup(page);
  const char* captions[] = {"macOS", "Windows", "iOS"};
  // Each button's id in the group is its position in captions: 0 for macOS, 1 for Windows, 2 for
  // iOS.
  for (int i = 0; i < 3; ++i) {
    auto* button = new QRadioButton(captions[i], page);
    button->setGeometry(82, 77 + 24 * i, 150, 20);
    appPatcher->addButton(button, i);
  }
  return page;
}

int PropertiesPalette::currentPage() const {
  // The index is one of the pageIndex values, given the order the pages were added in.
  return kindPages->currentIndex();
}
