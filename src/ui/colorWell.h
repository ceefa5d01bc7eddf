#pragma once

#include "base/Color.h"

#include <QColor>
#include <QToolButton>

class QColorDialog;

// A colour swatch that edits its colour in the application's one colour panel (a colour dialog
// with an alpha channel). Clicking a well makes it the panel's client; the panel's live changes
// go to that well only.
class colorWell : public QToolButton {
  Q_OBJECT
public:
  explicit colorWell(QWidget* parent = nullptr);
  ~colorWell() override;

  QColor color() const { return mColor; }
  // Shows the colour without raising colorChanged (loading).
  void setColor(const QColor& color);
  // What the user picking a colour does: shows it and raises colorChanged.
  void chooseColor(const QColor& color);

  // The shared panel, made on first use; null until then.
  static QColorDialog* sharedPanel();
  // Closes the panel and forgets its client (a sheet of wells closing).
  static void closeSharedPanel();
  // The well the panel edits now, or null.
  static colorWell* activeWell();

  static QColor toQColor(const RGBAColor& color);
  static RGBAColor toRGBA(const QColor& color);

signals:
  void colorChanged();

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void activate();
  QColor mColor = Qt::white;
};
