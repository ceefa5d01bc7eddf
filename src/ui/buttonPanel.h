#pragma once

#include <QWidget>

class QLabel;

// One of the window's three button panels: a 1-point 0xB3B3B3 border over translucent white,
// with a caption at the top. The icon panel reports when the pointer enters and leaves it.
class buttonPanel : public QWidget {
  Q_OBJECT
public:
  explicit buttonPanel(const QString& caption, QWidget* parent = nullptr);

  void setCornerRadius(qreal radius);
  qreal cornerRadius() const { return mRadius; }
  QLabel* header() const { return mHeader; }

signals:
  void hoverChanged(bool inside);

protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  QLabel* mHeader;
  qreal mRadius = 0;
};
