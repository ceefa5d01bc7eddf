#pragma once

#include <QWidget>

class QLineEdit;
class QSlider;

// A horizontal slider with a numeric text box for whole-number settings that hosts read as
// fractions (`doubleValue` is the value / 100). Both halves stay in step: moving the slider
// rewrites the text, typing moves the slider (kept within its bounds), and the arrow keys in
// the text step the number by one.
class sliderField : public QWidget {
  Q_OBJECT
public:
  explicit sliderField(QWidget* parent = nullptr);

  int value() const;
  // Sets both halves without raising valueChanged.
  void setValue(int value);
  double doubleValue() const { return value() / 100.0; }
  // Rounded to the nearest whole number, so the text and the slider agree.
  void setDoubleValue(double value);
  int minimum() const;
  int maximum() const;
  void setMinimum(int value);
  void setMaximum(int value);
  void setRange(int minimum, int maximum);
  // Text shown after the number (empty unless set).
  QString unitIndicator;

  QSlider* slider;
  QLineEdit* numberField;

  // "#,###" with 0 shown as "0".
  static QString formatted(int value);

signals:
  // After a change made by the user.
  void valueChanged();
  // A gesture of the user starts (the slider pressed, typing begun) and ends (the slider let
  // go, the typing finished): the changes between are one undo step.
  void gestureStarted();
  void gestureEnded();

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void sliderMoved(int value);
  void textEdited(const QString& text);
  bool mTyping = false; // typing in the number field, until it is finished
  bool updating = false;
};
