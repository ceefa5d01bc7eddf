/*
 * Paints the layer list's clip badge and turns presses, keys and drops into requests to the
 * window. The delegate paints each row normally and then, on every row but the last, the caption
 * at badgeLeft, filled in as a pill when the row's kClippedRole is true. A press at or to the
 * right of badgeLeft emits clipClicked, and Backspace or Delete emits deleteRequested. A drag from
 * outside that carries URLs is accepted only over a row whose kTakesImageRole is true and becomes
 * filesDropped; an internal drag becomes rowMoved through landingRow.
 */
#include "ui/layerList.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <cmath>

namespace {

// The 9-point badge font is used both for painting and for badgeLeft's measurement, so the
// clickable area and the drawn caption match.
QFont badgeFont(const QFont& base) {
  QFont font = base;
  font.setPointSizeF(9);
  return font;
}

// Paints the row as usual, then the badge at its right end.
class badgeDelegate : public QStyledItemDelegate {
public:
  explicit badgeDelegate(layerList* list) : QStyledItemDelegate(list), mList(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    // The same last-row rule as in mousePressEvent, so no badge is drawn where a click would not
    // toggle clipping.
    if (index.row() >= mList->count() - 1)
      return; // the bottom layer has nothing below it
    const QFont font = badgeFont(option.font);
    const QFontMetricsF metrics(font);
    const QString text = layerList::kCaptionClipToPrevious();
    const double w = metrics.horizontalAdvance(text), h = metrics.height();
    // badgeLeft is relative to the row, so the row's own left edge is added.
    const double left = option.rect.left() + mList->badgeLeft();
    const double top = option.rect.top() + (option.rect.height() - h) / 2;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool clipped = index.data(layerList::kClippedRole).toBool();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(font);
    QColor textColor = selected ? option.palette.highlightedText().color() : QColor(0x808080);
    if (clipped) {
      const QColor pill =
          selected ? option.palette.highlightedText().color() : option.palette.highlight().color();
      painter->setPen(Qt::NoPen);
      painter->setBrush(pill);
      // The pill reaches 4 px beyond the text on each side and 2 px above and below; a radius of
      // half the text height makes its ends fully round.
      painter->drawRoundedRect(QRectF(left - 4, top - 2, w + 8, h + 4), h / 2, h / 2);
      // On a selected row the colours are inverted: a highlighted-text pill with
      // highlight-coloured text.
      textColor = selected ? option.palette.highlight().color() : QColor(Qt::white);
    }
    painter->setPen(textColor);
    painter->drawText(QPointF(left, top + metrics.ascent()), text);
    painter->restore();
  }

private:
  layerList* mList;
};

} // namespace

layerList::layerList(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new badgeDelegate(this));
  setDragDropMode(QAbstractItemView::InternalMove);
  setDefaultDropAction(Qt::MoveAction);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setAcceptDrops(true);
}

int layerList::badgeLeft() const {
  const QFontMetricsF metrics(badgeFont(font()));
  const int labelWidth = int(std::ceil(metrics.horizontalAdvance(kCaptionClipToPrevious())));
  // The badge is right-aligned: for a 200 px viewport and a 28 px caption it starts at 200 - (28 +
  // 12) = 160.
  return viewport()->width() - (labelWidth + 12);
}

int layerList::landingRow(int from, int insertion) {
  // Rows after `from` move up once it is removed: from 1, insertion 4 lands at 3; insertion 0
  // stays 0; from 2, insertion 3 lands at 2, its own place.
  return insertion > from ? insertion - 1 : insertion;
}

void layerList::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  // The last row has no badge, so a press anywhere on it gets normal selection and dragging.
  if (index.isValid() && index.row() < count() - 1 &&
      event->position().x() >= visualRect(index).left() + badgeLeft()) {
    emit clipClicked(index.row());
    event->accept();
    return;
  }
  QListWidget::mousePressEvent(event);
}

void layerList::keyPressEvent(QKeyEvent* event) {
  // While a name is being edited in place, these keys go to the editor instead of deleting the
  // layer.
  if ((event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) &&
      state() != QAbstractItemView::EditingState && currentRow() >= 0) {
    emit deleteRequested(currentRow());
    event->accept();
    return;
  }
  QListWidget::keyPressEvent(event);
}

int layerList::pictureRowAt(QPoint position) const {
  const QModelIndex at = indexAt(position);
  // Also -1 over empty space below the rows.
  return at.isValid() && at.data(kTakesImageRole).toBool() ? at.row() : -1;
}

void layerList::dragEnterEvent(QDragEnterEvent* event) {
  if (event->source() != this && event->mimeData()->hasUrls()) {
    event->acceptProposedAction(); // rows that take no picture refuse it in dragMoveEvent
    return;
  }
  QListWidget::dragEnterEvent(event);
}

void layerList::dragMoveEvent(QDragMoveEvent* event) {
  // Drags from outside are decided here for each position; drags within the list go to QListWidget
  // for its drop indicator.
  if (event->source() != this) {
    const bool takes =
        event->mimeData()->hasUrls() && pictureRowAt(event->position().toPoint()) >= 0;
    takes ? event->acceptProposedAction() : event->ignore();
    return;
  }
  QListWidget::dragMoveEvent(event);
}

void layerList::dropEvent(QDropEvent* event) {
  if (event->source() != this) {
    const int row = pictureRowAt(event->position().toPoint());
    if (row >= 0 && event->mimeData()->hasUrls()) {
      event->acceptProposedAction();
      emit filesDropped(row, event->mimeData());
    } else {
      event->ignore();
    }
    return;
  }
  // The window moves the layer and fills the list again; the list never moves rows itself.
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
  const int from = currentRow();
  // Without a current row there is nothing to move.
  if (event->source() != this || from < 0)
    return;
  const QModelIndex at = indexAt(event->position().toPoint());
  // Dropping below all rows inserts after the last one.
  int insertion = count();
  if (at.isValid()) {
    const QRect row = visualRect(at);
    // The upper half of a row inserts above it, the lower half below it.
    insertion = event->position().y() < row.center().y() ? at.row() : at.row() + 1;
  }
  const int to = landingRow(from, insertion);
  // Dropping a row onto its own place emits nothing.
  if (to != from)
    emit rowMoved(from, to);
}
