#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

// The editing area of the document window: shows the current target at the editor size
// (scaled down to fit when the area is smaller), rendered at the screen's pixel size. The
// window answers `drawIcon` with a rendering for the editor.
class iconEditorCanvas : public QWidget {
  Q_OBJECT
public:
  explicit iconEditorCanvas(QWidget* parent = nullptr);

  // The icon's size in points at 100%.
  void setEditorSize(int points);
  int editorSize() const { return mEditorSize; }
  // The side the icon is shown at: the editor size, or less when the area is smaller.
  int shownSize() const;
  // The size that fits the area, in whole steps of 8 points.
  int iconSizeToFit() const;
  // Drops the rendering; the next paint asks for a new one.
  void invalidate();
  // The icon's rectangle in the canvas.
  QRect iconRect() const;
  // The last rendering, for tests and the transition between contents.
  QImage currentPicture() const { return mPicture; }

  std::function<QImage(QSize points, qreal ratio)> drawIcon;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  int mEditorSize = 512;
  QImage mPicture;
  bool mValid = false;
};
