#include "ui/sliderField.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSlider>

#include <cmath>

sliderField::sliderField(QWidget* parent) : QWidget(parent) {
  Slider1 = new QSlider(Qt::Horizontal, this);
  Slider1->setRange(0, 100);
  Slider1->setSingleStep(1);
  Slider1->setPageStep(20);
  Slider1->setTracking(true);
  TextField1 = new QLineEdit(formatted(100), this);
  TextField1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont small = TextField1->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  TextField1->setFont(small);
  TextField1->installEventFilter(this);
  connect(Slider1, &QSlider::valueChanged, this, &sliderField::sliderMoved);
  connect(Slider1, &QSlider::sliderPressed, this, &sliderField::prepareUndo);
  connect(TextField1, &QLineEdit::textEdited, this, &sliderField::textEdited);
  resize(300, 22);
}

QString sliderField::formatted(int value) {
  // The grouping pattern leaves 0 blank; a field must never look empty for a real value.
  return value == 0 ? QStringLiteral("0") : QLocale(QLocale::English).toString(value);
}

void sliderField::resizeEvent(QResizeEvent*) {
  // The slider follows the left, top and right edges; the text box the top and right edges.
  const int textWidth = std::max(30, TextField1->fontMetrics().horizontalAdvance("0000") + 8);
  TextField1->setGeometry(width() - textWidth, 1, textWidth, 20);
  Slider1->setGeometry(0, 0, std::max(0, width() - textWidth - 8), 22);
}

int sliderField::value() const {
  return Slider1->value();
}

int sliderField::minimum() const {
  return Slider1->minimum();
}

int sliderField::maximum() const {
  return Slider1->maximum();
}

void sliderField::setMinimum(int value) {
  Slider1->setMinimum(value);
}

void sliderField::setMaximum(int value) {
  Slider1->setMaximum(value);
}

void sliderField::setRange(int minimum, int maximum) {
  const bool was = std::exchange(updating, true);
  Slider1->setRange(minimum, maximum);
  updating = was;
}

void sliderField::setValue(int value) {
  const bool was = std::exchange(updating, true);
  Slider1->setValue(value);
  TextField1->setText(formatted(Slider1->value()) + unitIndicator);
  updating = was;
}

void sliderField::setDoubleValue(double value) {
  setValue(int(std::lround(value * 100)));
}

void sliderField::sliderMoved(int value) {
  if (updating)
    return;
  updating = true;
  TextField1->setText(formatted(value) + unitIndicator);
  updating = false;
  emit valueChanged();
}

namespace {

// The number at the start of the text ("1,234 px" reads 1234); 0 when there is none.
int numberIn(const QString& text) {
  QString digits;
  for (const QChar c : text.trimmed()) {
    if (c.isDigit() || (digits.isEmpty() && (c == '-' || c == '+')))
      digits += c;
    else if (c != ',')
      break;
  }
  bool ok = false;
  const long long number = digits.toLongLong(&ok);
  return ok ? int(std::clamp<long long>(number, -1'000'000'000, 1'000'000'000)) : 0;
}

} // namespace

void sliderField::textEdited(const QString& text) {
  if (updating)
    return;
  updating = true;
  Slider1->setValue(numberIn(text));
  updating = false;
  emit valueChanged();
}

bool sliderField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == TextField1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      const int step = key == Qt::Key_Up ? 1 : -1;
      const QString text = QString::number(numberIn(TextField1->text()) + step);
      TextField1->setText(text);
      textEdited(text);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
