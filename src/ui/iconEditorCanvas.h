#pragma once

#include "base/Value.h"
#include "ui/canvasGeometry.h"
#include "ui/editorRendering.h"

#include <QImage>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class IRTargetLayer;
class QPainter;
class IRUserImageLayer;
class QMimeData;

// The editing area of the document window: the current target at the editor size, centred,
// rendered at the screen's pixel size, with the current layer's outline and handles. The user
// moves the layer by its inside, resizes it by a corner with its proportions kept (Shift: about
// its centre), nudges it with the arrow keys, and sees guides and percentages while dragging.
// The canvas owns nothing of the document: it asks the window through the events below, and
// changes a layer only through its content rectangle.
class iconEditorCanvas : public QWidget {
  Q_OBJECT
public:
  explicit iconEditorCanvas(QWidget* parent = nullptr);
  ~iconEditorCanvas() override;

  // The icon's size in points (the editor size).
  void setEditorSize(int points);
  void setIconSize(int width, int height);
  int editorSize() const { return int(mIconSize.width()); }
  // The side the icon is drawn at (the editor size; the canvas shows its middle when smaller).
  int shownSize() const { return editorSize(); }
  // The largest square size that fits the canvas with room for the handles, in steps of 8.
  int iconSizeToFit() const;
  // Drops the rendering; the next paint asks for a new one.
  void invalidate();
  // Where the icon is drawn, in canvas points.
  QRectF iconArea() const;
  QRect iconRect() const { return iconArea().toRect(); }
  // The last rendering, for tests and the transition between contents.
  QImage currentPicture() const { return mPicture; }

  // The layer's rectangle in canvas points (empty when it has none), as the canvas edits it.
  QRectF layerRect(IRTargetLayer& layer) const;
  const std::vector<QLineF>& guideLines() const { return mGuides; }
  canvasGeometry::draggedCorner corner() const { return mDrag.corner; }
  bool clampToGuides() const { return mDrag.clampToGuides; }
  void setClampToGuides(bool on) { mDrag.clampToGuides = on; }
  // The current layer's dimensions from before the gesture, while layerChanged runs.
  const DictionaryPtr& originalLayerDimensions() const { return mOriginalDimensions; }

  // A picture of what the canvas shows now, for a transition; null when nothing is shown.
  QImage storeCurrentIconForAnimation();
  // Plays the change from `outgoing` to what the canvas shows now (0.3 s; every kind of
  // change looks the same).
  void animate(const QImage& outgoing);
  bool isAnimating() const { return mAnimation != nullptr; }

  // Events the window answers.
  std::function<std::shared_ptr<IRTargetLayer>()> currentLayer;
  std::function<QImage(editorRendering& rendering, const QRectF& iconArea, const QRectF& visible,
                       qreal ratio)>
      drawIcon;
  // A drag (at its release) or an arrow key changed the layer's placement.
  std::function<void()> layerChanged;
  std::function<std::shared_ptr<IRUserImageLayer>()> collectDropLayer;
  // A drop on the canvas, with the layer the window named when the drag came in.
  std::function<void(const QMimeData* item, Qt::DropAction action,
                     const std::shared_ptr<IRUserImageLayer>& dropLayer)>
      dropObject;
  // Fast drawing for the length of a drag (the window decides whether it applies).
  std::function<void(bool on)> optimizeForSpeed;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  void ensurePicture();
  void paintSelection(QPainter& painter, IRTargetLayer& layer);
  void paintDropLabel(QPainter& painter);
  void paintTransition(QPainter& painter);
  void setMouseWithin(bool inside);

  QSizeF mIconSize{512, 512};
  editorRendering mRendering;
  QImage mPicture;
  QRectF mPictureRect;
  bool mValid = false;

  bool mPressed = false;
  canvasGeometry::dragState mDrag;
  std::vector<QLineF> mGuides;
  DictionaryPtr mOriginalDimensions;
  std::weak_ptr<IRTargetLayer> mDragLayer;
  bool mIsMouseWithin = false;

  std::optional<QPointF> mIncomingFile;
  std::shared_ptr<IRUserImageLayer> mDropLayer;

  QPointer<QVariantAnimation> mAnimation;
  QImage mOutgoing;
  QPointF mAnimationStart;
};
