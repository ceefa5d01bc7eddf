/*
 * Provides a circular dial and a rotation field that pairs one dial with a text box and two arrow
 * buttons. The text box holds the angle: value reads it, while the dial, the arrows and the
 * Up/Down keys all write it. Each text change moves the dial with its signals blocked and emits
 * valueChanged. Dial drags, arrow presses and typing runs are bracketed by gestureStarted and
 * gestureEnded.
 */
#include "ui/rotationField.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <cmath>
#include <numbers>

circularDial::circularDial(QWidget* parent) : QAbstractSlider(parent) {
  // In this 0..360 range, 0 and 360 point the same way.
  setRange(0, 360);
  setSingleStep(1);
  setPageStep(20);
  setTracking(true);
  setFocusPolicy(Qt::NoFocus);
}

void circularDial::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The face is the largest centred square less 2 px, so the 1-px outline is not clipped at the
  // edges.
  const qreal side = std::min(width(), height()) - 2;
  const QRectF face((width() - side) / 2, (height() - side) / 2, side, side);
  const QColor ink = isEnabled() ? QColor(0x4D, 0x4D, 0x4D) : QColor(0xB3, 0xB3, 0xB3);
  painter.setPen(QPen(QColor(0xB3, 0xB3, 0xB3), 1));
  painter.setBrush(isEnabled() ? Qt::white : QColor(0xF2, 0xF2, 0xF2));
  painter.drawEllipse(face);
  const int span = std::max(1, maximum() - minimum());
  // The turn is in radians, clockwise from the top: in a 0..360 range, value 90 gives pi/2 and the
  // knob sits at the right. With mathematical angles, pi/2 minus the turn measures
  // counter-clockwise from the right, so 90 gives 0 and the knob points up.
  double turn = 2 * std::numbers::pi * double(value() - minimum()) / span;
  if (mathematicalAngles)
    turn = std::numbers::pi / 2 - turn;
  const QPointF centre = face.center();
  // Keeps the knob 4 px inside the rim.
  const qreal reach = side / 2 - 4;
  const QPointF knob(centre.x() + reach * std::sin(turn), centre.y() - reach * std::cos(turn));
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
  painter.drawEllipse(knob, 2.2, 2.2);
}

void circularDial::pointAt(QPointF position) {
  const QPointF centre = QRectF(rect()).center();
  // atan2(dx, -dy) measures clockwise from the top because screen y grows downward: a pointer
  // straight right gives pi/2. Mathematical mode undoes it the same way paintEvent applied it, so
  // straight right then gives 0.
  double angle = std::atan2(position.x() - centre.x(), centre.y() - position.y());
  if (mathematicalAngles)
    angle = std::numbers::pi / 2 - angle;
  // The atan2 result and the mathematical conversion can be negative; this brings them into
  // 0..2pi. A pointer at the left gives -pi/2, which becomes 3pi/2, that is 270.
  angle = std::fmod(angle, 2 * std::numbers::pi);
  if (angle < 0)
    angle += 2 * std::numbers::pi;
  const int span = maximum() - minimum();
  int chosen = minimum() + int(std::lround(angle / (2 * std::numbers::pi) * span));
  // Rounding an angle just under a full turn reaches the top of the range (360 with a span of
  // 360), the same direction as the minimum, so it wraps to 0.
  if (chosen >= maximum())
    chosen = minimum();
  // With tracking on, moving the slider position also sets the value and emits valueChanged.
  setSliderPosition(chosen);
}

void circularDial::mousePressEvent(QMouseEvent* event) {
  // Other buttons keep the base behaviour. A left press marks the slider down, which emits
  // sliderPressed (a gesture start for rotationField), and jumps the knob to the pointer.
  if (event->button() != Qt::LeftButton)
    return QAbstractSlider::mousePressEvent(event);
  setSliderDown(true);
  pointAt(event->position());
}

void circularDial::mouseMoveEvent(QMouseEvent* event) {
  if (isSliderDown())
    pointAt(event->position());
}

void circularDial::mouseReleaseEvent(QMouseEvent* event) {
  if (isSliderDown()) {
    // The last position is taken before setSliderDown(false) emits sliderReleased, so the final
    // value falls inside the gesture.
    pointAt(event->position());
    setSliderDown(false);
  }
}

rotationField::rotationField(QWidget* parent) : QWidget(parent) {
  dial = new circularDial(this);
  dial->setGeometry(0, 0, 24, 24);
  // The field starts with the text 360, so value reads 360 until the first setValue.
  numberField = new QLineEdit("360", this);
  numberField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  numberField->setGeometry(30, 0, 40, 23);
  // The filter lets Up and Down in the text step the angle.
  numberField->installEventFilter(this);
  const auto arrow = [this](Qt::ArrowType type, int top) {
    auto* button = new QToolButton(this);
    button->setArrowType(type);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(71, top, 13, 12);
    button->setStyleSheet("QToolButton { border: 1px solid #B3B3B3; background: white; }"
                          "QToolButton:pressed { background: #D9D9D9; }");
    return button;
  };
  upArrow = arrow(Qt::UpArrow, 0);
  downArrow = arrow(Qt::DownArrow, 11);
  // These match the keys in eventFilter: up subtracts a degree, down adds one.
  connect(upArrow, &QToolButton::clicked, this, [this] { stepBy(-1); });
  connect(downArrow, &QToolButton::clicked, this, [this] { stepBy(1); });
  connect(dial, &QAbstractSlider::valueChanged, this, &rotationField::dialMoved);
  for (QAbstractButton* control :
       {static_cast<QAbstractButton*>(upArrow), static_cast<QAbstractButton*>(downArrow)}) {
    connect(control, &QAbstractButton::pressed, this, &rotationField::gestureStarted);
    connect(control, &QAbstractButton::released, this, &rotationField::gestureEnded);
  }
  connect(dial, &QAbstractSlider::sliderPressed, this, &rotationField::gestureStarted);
  connect(dial, &QAbstractSlider::sliderReleased, this, &rotationField::gestureEnded);
  // textEdited fires only for the user's typing. The first keystroke opens a gesture and
  // editingFinished closes it; std::exchange makes each happen once per typing run.
  connect(numberField, &QLineEdit::textEdited, this, [this] {
    if (!std::exchange(mTyping, true))
      emit gestureStarted();
  });
  connect(numberField, &QLineEdit::editingFinished, this, [this] {
    if (std::exchange(mTyping, false))
      emit gestureEnded();
  });
  // textChanged also fires for setText from code, so dial moves, arrows and setValue all reach
  // hosts through valueChanged.
  connect(numberField, &QLineEdit::textChanged, this, &rotationField::textChanged);
  setFixedSize(87, 24);
}

namespace {

// Text that is not a finite number reads 0; other numbers are clamped to plus or minus a million
// before rounding, so the int conversion cannot overflow: " 12.6 " gives 13.
int wholeNumberIn(const QString& text) {
  bool ok = false;
  const double number = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(number))
    return 0;
  return int(std::lround(std::clamp(number, -1e6, 1e6)));
}

} // namespace

int rotationField::value() const {
  const int shown = wholeNumberIn(numberField->text());
  // Text 90 in a flipped field gives 270; text 0 gives 360.
  return flipped ? 360 - shown : shown;
}

void rotationField::setValue(int degrees) {
  // C++ remainder keeps the dividend's sign: -30 gives -30 and then 330, and 725 gives 5. Flipped,
  // 330 shows as 30, and 0 becomes 360, which shows as 0.
  int a = degrees % 360; // one turn either way, and then some
  if (a < 0)
    a += 360;
  if (flipped)
    a = 360 - a;
  numberField->setText(QString::number(a == 360 ? 0 : a));
  tickleFrame();
}

void rotationField::tickleFrame() {
  dial->setGeometry(0, 0, dial->width(), dial->height());
  dial->update();
}

void rotationField::dialMoved(int value) {
  // A disabled dial's value changes never reach the text.
  if (!dial->isEnabled())
    return;
  const QString shown = QString::number(value == 360 ? 0 : value);
  // The text is rewritten only when it differs, for example not when the dial reports 360 and the
  // box already shows 0.
  if (shown != numberField->text())
    numberField->setText(shown);
}

void rotationField::textChanged(const QString& text) {
  // The dial follows the text without writing back into it.
  dial->blockSignals(true);
  // The slider clamps out-of-range numbers, so text 450 puts the knob at 360 (the top) and -10 at
  // 0.
  dial->setValue(wholeNumberIn(text));
  dial->blockSignals(false);
  dial->update();
  emit valueChanged();
}

void rotationField::stepBy(int delta) {
  // Going through setValue applies the wrap: an unflipped field at 0 stepped by -1 shows 359.
  setValue(value() + delta);
}

bool rotationField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == numberField && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      stepBy(key == Qt::Key_Up ? -1 : 1);
      // Returning true keeps the key from reaching the line edit.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void rotationField::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The dial's colours depend on isEnabled, so it is redrawn after the enabled state changes.
  if (event->type() == QEvent::EnabledChange)
    tickleFrame();
}
