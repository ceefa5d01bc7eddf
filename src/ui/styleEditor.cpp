/*
 * Shows a fixed-size panel that edits a private copy of a fill. editStyle clones the given fill,
 * and updateColors loads every control from the copy under the `updating` flag. Each control's
 * handler writes its change to the copy and repaints the preview, which renders the fill through
 * paletteOps. The type menu decides which colour and direction controls are visible, and the
 * action button only emits action with the editor.
 */
#include "ui/styleEditor.h"

#include "model/IRFiller.h"
#include "model/IRKeys.h"
#include "ui/colorWell.h"
#include "ui/paletteOps.h"
#include "ui/rotationField.h"
#include "ui/uiPictures.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {

// Paints the fill over the whole canvas, in a rounded frame.
class fillPreview : public QWidget {
public:
  // The owner is kept so the fill is read at each paint, always the editor's current copy.
  fillPreview(styleEditor* owner, QWidget* parent) : QWidget(parent), mOwner(owner) {}

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // The half-pixel inset puts the 1-px outline on pixel centres; the corners have a radius of 6.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    // With no fill, only the frame is drawn.
    if (const auto fill = mOwner->fill()) {
      painter.setClipPath(frame);
      // Rendered at the widget's size and device pixel ratio and clipped to the rounded frame.
      // Clipping is turned off again so the outline drawn next is not cut.
      painter.drawImage(rect(), paletteOps::fillPreview(*fill, size(), devicePixelRatioF()));
      painter.setClipping(false);
    }
    painter.setPen(QPen(QColor(0xB3, 0xB3, 0xB3), 1));
    painter.drawPath(frame);
  }

private:
  styleEditor* mOwner;
};

} // namespace

styleEditor::styleEditor(QWidget* parent) : QFrame(parent) {
  setObjectName("styleEditor");
  setFixedSize(kSize);
  setStyleSheet("#styleEditor { background: white; border: 1px solid #B3B3B3; "
                "border-radius: 8px; }");
  preview = new fillPreview(this, this);
  preview->setGeometry(8, 8, 80, 80);
  colorType = new QComboBox(this);
  // The item data is the fill's type number: findData, typeChosen, showTypeControls and
  // IRKeys::fillType all read it.
  colorType->addItem(kSolidColor(), 0);
  colorType->addItem(kLinearGradient(), 1);
  colorType->addItem(kRadialGradient(), 2);
  colorType->setGeometry(96, 6, 160, 24);
  styleName = new QLineEdit(this);
  styleName->setPlaceholderText(tr("Name"));
  styleName->setGeometry(96, 34, 194, 22);
  primaryColor = new colorWell(this);
  primaryColor->move(96, 61);
  primaryColor->setToolTip(tr("Primary color"));
  secondaryColor = new colorWell(this);
  secondaryColor->move(148, 61);
  secondaryColor->setToolTip(tr("Secondary color"));
  direction = new rotationField(this);
  direction->move(204, 61);
  direction->setToolTip(tr("Gradient direction"));
  direction->dial->mathematicalAngles = true; // the knob points the gradient's way
  actionButton = new QToolButton(this);
  actionButton->setAutoRaise(true);
  actionButton->setGeometry(kSize.width() - 26, 8, 18, 18);
  actionButton->setIconSize({16, 16});
  actionButton->setIcon(QIcon(QPixmap::fromImage(
      uiPictures::namedImage("actionIcon", {16, 16}, qApp->devicePixelRatio()))));
  // Without the named picture, the button shows an ellipsis instead.
  if (actionButton->icon().isNull())
    actionButton->setText(QString::fromUtf8("\u2026"));
  actionButton->setToolTip(tr("Shows available options"));
  connect(actionButton, &QToolButton::clicked, this, [this] { emit action(this); });

  connect(colorType, &QComboBox::activated, this, &styleEditor::typeChosen);
  // The copy's name follows every keystroke; text set while loading is skipped by the flag.
  connect(styleName, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!updating && mfill)
      mfill->setName(text.toStdString());
  });
  // One handler serves both wells, and `primary` picks which colour of the copy it writes.
  const auto onWell = [this](colorWell* well, bool primary) {
    connect(well, &colorWell::colorChanged, this, [this, well, primary] {
      if (updating || !mfill)
        return;
      const RGBAColor color = colorWell::toRGBA(well->color());
      primary ? mfill->setPrimaryColor(color) : mfill->setSecondaryColor(color);
      preview->update();
    });
  };
  onWell(primaryColor, true);
  onWell(secondaryColor, false);
  connect(direction, &rotationField::valueChanged, this, [this] {
    if (updating || !mfill)
      return;
    mfill->setDirection(direction->value());
    preview->update();
  });
}

void styleEditor::editStyle(const std::shared_ptr<IRFiller>& source) {
  // The copy exists before any control is loaded, and loading is guarded: no handler can
  // write to the original fill, or to no fill at all.
  mfill = source ? std::make_shared<IRFiller>(IRKeys::clone(source->dictionaryValue()), false)
                 : nullptr;
  updateColors();
}

void styleEditor::showTypeControls(int type) {
  // Solid (0) hides the secondary well and the direction, linear (1) shows both, and radial (2)
  // shows the secondary well only.
  secondaryColor->setVisible(type != 0);
  direction->setVisible(type == 1);
}

void styleEditor::updateColors() {
  // A null copy leaves the controls showing whatever they last held.
  if (!mfill)
    return;
  const bool was = std::exchange(updating, true);
  const int type = int(mfill->type());
  colorType->setCurrentIndex(colorType->findData(type));
  if (styleName->text() != QString::fromStdString(mfill->name()))
    styleName->setText(QString::fromStdString(mfill->name()));
  // A colour the fill lacks shows as a default-constructed RGBAColor.
  primaryColor->setColor(colorWell::toQColor(mfill->primaryColor().value_or(RGBAColor{})));
  secondaryColor->setColor(colorWell::toQColor(mfill->secondaryColor().value_or(RGBAColor{})));
  // The direction goes to the field as a whole number of degrees, truncated.
  direction->setValue(int(mfill->direction()));
  showTypeControls(type);
  preview->update();
  updating = was;
}

void styleEditor::typeChosen(int row) {
  if (updating || !mfill)
    return;
  const int type = colorType->itemData(row).toInt();
  showTypeControls(type);
  mfill->setType(IRKeys::fillType(type));
  // Switching to a gradient when the fill has no secondary colour gives it orange. The well is set
  // under the flag so its colorChanged handler does not write the colour again.
  if (type != 0 && !mfill->secondaryColor()) {
    const RGBAColor orange = RGBAColor::fromBytes(0xFF, 0x80, 0x00);
    mfill->setSecondaryColor(orange);
    const bool was = std::exchange(updating, true);
    secondaryColor->setColor(colorWell::toQColor(orange));
    updating = was;
  }
  secondaryColor->setEnabled(true);
  preview->update();
}

void styleEditor::swapColor() {
  if (!mfill)
    return;
  // The fill's own colours (what the wells show, without the wells' 8-bit rounding).
  const auto primary = mfill->primaryColor();
  const auto secondary = mfill->secondaryColor();
  // The optional colours are swapped as they are, so a missing secondary leaves the primary
  // missing and updateColors shows it as the default colour.
  mfill->setPrimaryColor(secondary);
  mfill->setSecondaryColor(primary);
  updateColors();
}

void styleEditor::tickleDial() {
  direction->tickleFrame();
}
