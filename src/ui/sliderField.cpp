/*
 * Pairs a horizontal slider with a text box showing the same whole number. sliderMoved and
 * textEdited each copy one side into the other. The `updating` flag stops a change made by code
 * from being handled as the user's. setValue and setRange load values silently; user changes emit
 * valueChanged, and slider presses and typing runs bracket gestures.
 */
#include "ui/sliderField.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSlider>

#include <cmath>

sliderField::sliderField(QWidget* parent) : QWidget(parent) {
  slider = new QSlider(Qt::Horizontal, this);
  slider->setRange(0, 100);
  slider->setSingleStep(1);
  slider->setPageStep(20);
  slider->setTracking(true);
  numberField = new QLineEdit(formatted(100), this);
  numberField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont small = numberField->font();
  // The number is drawn at 85% of the default font size.
  small.setPointSizeF(small.pointSizeF() * 0.85);
  numberField->setFont(small);
  numberField->installEventFilter(this);
  connect(slider, &QSlider::valueChanged, this, &sliderField::sliderMoved);
  connect(slider, &QSlider::sliderPressed, this, &sliderField::gestureStarted);
  connect(slider, &QSlider::sliderReleased, this, &sliderField::gestureEnded);
  connect(numberField, &QLineEdit::textEdited, this, &sliderField::textEdited);
  connect(numberField, &QLineEdit::editingFinished, this, [this] {
    if (std::exchange(mTyping, false))
      emit gestureEnded();
  });
  resize(300, 22);
}

QString sliderField::formatted(int value) {
  // The grouping pattern leaves 0 blank; a field must never look empty for a real value.
  return value == 0 ? QStringLiteral("0") : QLocale(QLocale::English).toString(value);
}

void sliderField::resizeEvent(QResizeEvent*) {
  // The slider follows the left, top and right edges; the text box the top and right edges.
  const int textWidth = std::max(30, numberField->fontMetrics().horizontalAdvance("0000") + 8);
  numberField->setGeometry(width() - textWidth, 1, textWidth, 20);
  slider->setGeometry(0, 0, std::max(0, width() - textWidth - 8), 22);
}

int sliderField::value() const {
  return slider->value();
}

int sliderField::minimum() const {
  return slider->minimum();
}

int sliderField::maximum() const {
  return slider->maximum();
}

void sliderField::setMinimum(int value) {
  slider->setMinimum(value);
}

void sliderField::setMaximum(int value) {
  slider->setMaximum(value);
}

void sliderField::setRange(int minimum, int maximum) {
  // The previous flag is saved and restored, not cleared, so a nested call leaves an outer guard
  // in force.
  const bool was = std::exchange(updating, true);
  // A narrower range can move the slider's value; its valueChanged reaches sliderMoved while the
  // flag is set, so no valueChanged leaves the widget.
  slider->setRange(minimum, maximum);
  updating = was;
}

void sliderField::setValue(int value) {
  const bool was = std::exchange(updating, true);
  slider->setValue(value);
  // The text comes from the slider after it has clamped the value: in 0..100, setValue(150) shows
  // 100.
  numberField->setText(formatted(slider->value()) + unitIndicator);
  updating = was;
}

void sliderField::setDoubleValue(double value) {
  // Hosts' fractions become hundredths: 0.125 gives 12.5, which lround takes away from zero to 13.
  setValue(int(std::lround(value * 100)));
}

void sliderField::sliderMoved(int value) {
  if (updating)
    return;
  updating = true;
  numberField->setText(formatted(value) + unitIndicator);
  updating = false;
  // Emitted for every slider move not made by code, whether dragged, clicked or keyed.
  emit valueChanged();
}

namespace {

// The number at the start of the text ("1,234 px" reads 1234); 0 when there is none.
int numberIn(const QString& text) {
  // Digits are kept, a sign only before the first digit, commas are skipped, and any other
  // character ends the number: "-3,000 %" reads -3000, while "--5" keeps only "-", which fails to
  // parse and reads 0.
  QString digits;
  for (const QChar c : text.trimmed()) {
    if (c.isDigit() || (digits.isEmpty() && (c == '-' || c == '+')))
      digits += c;
    else if (c != ',')
      break;
  }
  bool ok = false;
  const long long number = digits.toLongLong(&ok);
  // Clamped to plus or minus a billion so the int conversion cannot overflow; digits too long for
  // a long long fail to parse and read 0.
  return ok ? int(std::clamp<long long>(number, -1'000'000'000, 1'000'000'000)) : 0;
}

} // namespace

void sliderField::textEdited(const QString& text) {
  if (updating)
    return;
  if (!std::exchange(mTyping, true))
    emit gestureStarted();
  updating = true;
  // The slider clamps the number while the typed text stays as typed: 150 in a 0..100 field moves
  // the slider to 100 and leaves "150" in the box.
  slider->setValue(numberIn(text));
  updating = false;
  emit valueChanged();
}

bool sliderField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == numberField && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      const int step = key == Qt::Key_Up ? 1 : -1;
      // The step starts from the text, not the slider, so a typed 150 steps to 151. Up adds one
      // here.
      const QString text = QString::number(numberIn(numberField->text()) + step);
      numberField->setText(text);
      // setText does not emit textEdited, so it is called by hand: the slider follows, a gesture
      // opens and valueChanged is raised as for typing.
      textEdited(text);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
