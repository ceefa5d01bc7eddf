#pragma once

#include <QWidget>

class QLabel;
class QScrollArea;

// One of the window's three button panels: a 1-point 0xB3B3B3 border over translucent white,
// with a caption at the top. The icon panel reports when the pointer enters and leaves it.
class buttonPanel : public QWidget {
  Q_OBJECT
public:
  explicit buttonPanel(const QString& caption, QWidget* parent = nullptr);

  void setCornerRadius(qreal radius);
  qreal cornerRadius() const { return mRadius; }
  QLabel* header() const { return mHeader; }

  // A frameless, transparent scroll area that scrolls one way with a thin bar, for a row or
  // column of controls that may not fit the window.
  static QScrollArea* thinScrollArea(QWidget* parent, Qt::Orientation scrolling);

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
