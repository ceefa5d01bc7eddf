/*
 * Builds and drives the popup that every target type's panel shares. The constructor sets up a
 * grid, and the subclass constructors fill it through the add helpers; each size box is recorded
 * in sizeBoxes with a "tag" or a "box" property. Options come in through displayScripts, which
 * turns them into IRExportPanels choices and ticks the boxes in showControls. They go out through
 * controls, are turned back into a list by IRExportPanels::saveSettings, and are stored on the
 * target. The name rule runs on every edit, and the first hide stores the options once and emits
 * closed.
 */
#include "ui/exportOptionsPanel.h"

#include "engine/IRExportOptions.h"
#include "model/IRTargetDescription.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

// The red mark beside a refused name: a red disc with a white exclamation mark.
QPixmap invalidNameMark(qreal ratio) {
  // The pixmap is sized in device pixels and then given the ratio, so the drawing below works in
  // 18 by 18 points; at ratio 2 the pixmap is 36 by 36 pixels.
  QPixmap picture(QSize(18, 18) * ratio);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xFF, 0x00, 0x00));
  painter.drawEllipse(QRectF(1, 1, 16, 16));
  painter.setBrush(Qt::white);
  // The bar and the dot both span x 8 to 10, centred on 9, which is the centre of the disc drawn
  // from 1 to 17.
  painter.drawRoundedRect(QRectF(8, 4, 2, 7), 1, 1);
  painter.drawEllipse(QRectF(8, 12.5, 2, 2));
  return picture;
}

} // namespace

exportOptionsPanel::exportOptionsPanel(IRExportPanels::panelKind kind,
                                       std::shared_ptr<IRTargetDescription> target)
    : QFrame(nullptr, Qt::Popup), mkind(kind), mtarget(std::move(target)) {
  // Every close deletes the panel, so each panel object is shown only once; hideEvent still runs
  // before the deletion.
  setAttribute(Qt::WA_DeleteOnClose);
  setFrameShape(QFrame::StyledPanel);
  setObjectName(IRExportPanels::panelClassName(kind));
  mgrid = new QGridLayout(this);
  mgrid->setContentsMargins(16, 14, 16, 14);
  mgrid->setVerticalSpacing(6);
  mgrid->setHorizontalSpacing(12);
}

void exportOptionsPanel::addNameField(const QString& initialText) {
  iconName = new QLineEdit(initialText, this);
  iconName->setPlaceholderText(tr("Icon file name"));
  fileNameError = new QLabel(this);
  // The mark is drawn at the panel's device pixel ratio at the time the field is made.
  fileNameError->setPixmap(invalidNameMark(devicePixelRatioF()));
  fileNameError->setFixedSize(18, 18);
  fileNameError->hide();
  auto* row = new QHBoxLayout;
  row->addWidget(iconName, 1);
  row->addWidget(fileNameError);
  // The name row spans at least four columns, or every column the grid already has if there are
  // more.
  mgrid->addLayout(row, 0, 0, 1, mgrid->columnCount() < 4 ? 4 : mgrid->columnCount());
  nameRule = new QLabel(kCaptionNameInfo(), this);
  QFont small = nameRule->font();
  // The rule line is 85% of the normal font size; for example, 13 points becomes 11.05.
  small.setPointSizeF(small.pointSizeF() * 0.85);
  nameRule->setFont(small);
  mgrid->addWidget(nameRule, 1, 0, 1, 4);
  // Each edit checks the name again; canExport returns at once until addExportButton has made the
  // button.
  connect(iconName, &QLineEdit::textChanged, this, [this] { canExport(); });
}

QLabel* exportOptionsPanel::title(const QString& text, bool bold) {
  auto* label = new QLabel(text, this);
  if (bold) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
  }
  return label;
}

QCheckBox* exportOptionsPanel::addTaggedBox(const QString& caption, const std::string& tag,
                                            const QString& help) {
  auto* box = new QCheckBox(caption, this);
  // showControls and controls tell the two kinds of box apart by these properties: a valid "box"
  // means a macOS box, and otherwise "tag" is read.
  box->setProperty("tag", QString::fromStdString(tag));
  if (!help.isEmpty())
    box->setToolTip(help);
  sizeBoxes.push_back(box);
  return box;
}

QCheckBox* exportOptionsPanel::addMacBox(const QString& caption, IRExportPanels::macOSBox which,
                                         const QString& help) {
  auto* box = new QCheckBox(caption, this);
  box->setProperty("box", int(which));
  if (!help.isEmpty())
    box->setToolTip(help);
  sizeBoxes.push_back(box);
  return box;
}

void exportOptionsPanel::addPresets(const QStringList& captions) {
  // Momentary segments: a click applies the preset and nothing stays selected.
  auto* strip = new QWidget(this);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  for (int i = 0; i < captions.size(); ++i) {
    auto* segment = new QToolButton(strip);
    segment->setText(captions[i]);
    // The numbered names (SegmentedControl1_0, _1 and so on) give each segment a name of its own,
    // in caption order.
    segment->setObjectName(QStringLiteral("SegmentedControl1_%1").arg(i));
    // `i` is captured by value, so each segment applies its own preset index.
    connect(segment, &QToolButton::clicked, this, [this, i] { applyPreset(i); });
    row->addWidget(segment);
  }
  row->addStretch(1);
  // The strip takes a new row below everything added so far and spans four columns.
  mgrid->addWidget(strip, mgrid->rowCount(), 0, 1, 4);
}

void exportOptionsPanel::addExportButton(int row) {
  exportButton = new QPushButton(kCaptionExportThisIcon(), this);
  // Enabled at first only where there is no name to check.
  exportButton->setEnabled(iconName == nullptr);
  // The button spans the four columns and sits at the right.
  mgrid->addWidget(exportButton, row, 0, 1, 4, Qt::AlignRight);
  connect(exportButton, &QPushButton::clicked, this, &exportOptionsPanel::exportPressed);
}

void exportOptionsPanel::displayScripts(const DictionaryArray& options) {
  // Only the macOS panel has two format radios; every other panel passes false here.
  const bool iconset = format.size() > 1 && format[1]->isChecked();
  showControls(IRExportPanels::displayScripts(mkind, options, iconset));
}

void exportOptionsPanel::showControls(const IRExportPanels::shown& choices) {
  // Only the fields that `choices` carries change the name and the format. Every size box is set,
  // though, so any box missing from `choices` is cleared.
  if (choices.name && iconName)
    iconName->setText(QString::fromStdString(*choices.name));
  if (choices.iconset && format.size() > 1) {
    format[0]->setChecked(!*choices.iconset);
    format[1]->setChecked(*choices.iconset);
  }
  for (QCheckBox* box : sizeBoxes) {
    const QVariant which = box->property("box");
    box->setChecked(which.isValid()
                        ? choices.macBoxes.count(IRExportPanels::macOSBox(which.toInt())) > 0
                        : choices.tags.count(box->property("tag").toString().toStdString()) > 0);
  }
  // PNG boxes are touched only when `choices` carries a set for them.
  if (choices.pngTags)
    for (QCheckBox* box : pngVersion)
      box->setChecked(choices.pngTags->count(box->property("tag").toString().toStdString()) > 0);
  canExport();
}

IRExportPanels::shown exportOptionsPanel::controls() const {
  IRExportPanels::shown choices;
  if (iconName)
    choices.name = iconName->text().toStdString();
  if (format.size() > 1)
    choices.iconset = format[1]->isChecked();
  for (QCheckBox* box : sizeBoxes) {
    if (!box->isChecked())
      continue;
    const QVariant which = box->property("box");
    if (which.isValid())
      choices.macBoxes.insert(IRExportPanels::macOSBox(which.toInt()));
    else
      choices.tags.insert(box->property("tag").toString().toStdString());
  }
  if (!pngVersion.empty()) {
    // The set is created even when no PNG box is ticked, so "none ticked" differs from a panel
    // that has no PNG boxes.
    choices.pngTags.emplace();
    for (QCheckBox* box : pngVersion)
      if (box->isChecked())
        choices.pngTags->insert(box->property("tag").toString().toStdString());
  }
  return choices;
}

DictionaryArray exportOptionsPanel::settings() const {
  return IRExportPanels::saveSettings(mkind, controls());
}

void exportOptionsPanel::saveSettings() {
  IRExportOptions::setExportOptions(*mtarget, settings());
}

void exportOptionsPanel::canExport() {
  // This returns early for panels without a name field, and while the name field exists but the
  // export button does not yet.
  if (!iconName || !exportButton)
    return;
  const bool accepted = IRExportPanels::canExport(iconName->text().toStdString());
  fileNameError->setVisible(!accepted);
  // An empty style sheet puts the rule line back in its normal colour.
  nameRule->setStyleSheet(accepted ? QString() : QStringLiteral("color: #FF0000;"));
  exportButton->setEnabled(accepted);
}

void exportOptionsPanel::formatChanged() {
  // Only the macOS panel has the two format radios.
  if (format.size() < 2)
    return;
  const bool icns = format[0]->isChecked();
  for (QCheckBox* box : sizeBoxes) {
    const QVariant which = box->property("box");
    if (!which.isValid())
      continue;
    // Only the enabled state of the classic boxes changes, so their ticks survive a switch to
    // Iconset and back; the modern and retina boxes fall to the default case.
    switch (IRExportPanels::macOSBox(which.toInt())) {
    case IRExportPanels::macOSBox::classic256:
    case IRExportPanels::macOSBox::classic128:
    case IRExportPanels::macOSBox::classic48:
    case IRExportPanels::macOSBox::classic32:
    case IRExportPanels::macOSBox::classic16:
      box->setEnabled(icns);
      break;
    default:
      break;
    }
  }
}

// A preset sets only macBoxes or tags, so showControls leaves the name and the format as they are
// and clears every size box outside the preset. Other kinds have no presets and return.
void exportOptionsPanel::applyPreset(int index) {
  IRExportPanels::shown preset;
  if (mkind == IRExportPanels::panelKind::macOS)
    preset.macBoxes = IRExportPanels::macOSPresetBoxes(IRExportPanels::macOSPreset(index));
  else if (mkind == IRExportPanels::panelKind::iOS)
    preset.tags = IRExportPanels::iOSPresetTags(index);
  else
    return;
  showControls(preset);
}

void exportOptionsPanel::reset() {
  // The target's list is emptied first, and the controls then show whatever the target reports for
  // it afterwards.
  IRExportOptions::setExportOptions(*mtarget, {});
  displayScripts(IRExportOptions::exportOptions(*mtarget));
}

void exportOptionsPanel::exportPressed() {
  // close hides the panel, and hideEvent stores the options again and emits closed; only then is
  // exportRequested emitted.
  saveSettings();
  close();
  emit exportRequested();
}

void exportOptionsPanel::showBelow(QWidget* anchor, const QRect& rect) {
  // The size is fixed before the panel is placed 4 points below the rectangle's bottom-left
  // corner, mapped to global coordinates.
  adjustSize();
  move(anchor->mapToGlobal(rect.bottomLeft()) + QPoint(0, 4));
  QFrame::show();
  if (iconName)
    iconName->setFocus();
}

void exportOptionsPanel::hideEvent(QHideEvent* event) {
  QFrame::hideEvent(event);
  // mstored makes the store and the closed signal happen once per panel, even if the panel is
  // hidden more than once.
  if (mstored)
    return;
  mstored = true;
  saveSettings();
  emit closed();
}

void exportOptionsPanel::keyPressEvent(QKeyEvent* event) {
  // Escape closes through hideEvent, so the shown options are stored, not discarded.
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QFrame::keyPressEvent(event);
}
