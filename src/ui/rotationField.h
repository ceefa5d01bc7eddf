#pragma once

#include <QAbstractSlider>
#include <QWidget>

class QLineEdit;
class QToolButton;

// A circular dial: 0 at the top, values growing clockwise over the slider's range (or, for
// mathematical angles, 0 at the right growing counter-clockwise); dragging anywhere in it
// points the knob at the pointer.
class circularDial : public QAbstractSlider {
  Q_OBJECT
public:
  explicit circularDial(QWidget* parent = nullptr);
  bool mathematicalAngles = false;
  QSize sizeHint() const override { return {24, 24}; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void pointAt(QPointF position);
};

// An angle in degrees: a dial, a numeric text box and up/down arrows. A flipped field shows
// 360 minus its value (angles stored counter-clockwise, shown clockwise like the dial). Every
// change of the text, including those made by code, raises valueChanged: hosts that load it
// guard with their own flag.
class rotationField : public QWidget {
  Q_OBJECT
public:
  explicit rotationField(QWidget* parent = nullptr);

  bool flipped = false;
  // The angle: the number in the text, or 360 minus it when flipped.
  int value() const;
  // Wraps into 0..359 (one turn either way), flips when flipped, shows 360 as 0.
  void setValue(int degrees);
  // Redraws the dial.
  void tickleFrame();

  circularDial* dial;
  QLineEdit* numberField;
  QToolButton* upArrow;
  QToolButton* downArrow;

private:
  bool mTyping = false; // typing in the number field, until it is finished

signals:
  void valueChanged();
  // A gesture of the user starts (the dial or an arrow pressed, typing begun) and ends: the
  // changes between are one undo step.
  void gestureStarted();
  void gestureEnded();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void dialMoved(int value);
  void textChanged(const QString& text);
  void stepBy(int delta);
};
