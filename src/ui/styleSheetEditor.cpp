/*
 * Shows a modal dialog of styleEditor tiles, two to a row, on a canvas inside a scroll area, with
 * New Style, Cancel and Save buttons pinned below it. editStyleSheet builds one tile per fill of
 * the table, and addStyle or the tile menu add, duplicate or drop tiles. Each such change calls
 * updateHeight and then updateLayout. Tiles edit only copies, so the table is written once, by
 * save through commit. Save and Cancel both end in done, which detaches the tiles and closes the
 * shared colour panel.
 */
#include "ui/styleSheetEditor.h"

#include "model/IRFiller.h"
#include "model/identifiers.h"
#include "ui/colorWell.h"
#include "ui/styleEditor.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>

namespace {

constexpr int kButtonRow = 24;

// The place of tile `index` for a sheet of `width`: rows from the top left, as many tiles a
// row as fit.
QPoint tilePlace(int index, int width) {
  // At the dialog's fixed width of 656 (2*20 + 2*300 + 16), step is 316 and perRow is (656 - 40 +
  // 16) / 316 = 2, so tile 3 lands in row 1, column 1, at (336, 132). A row always holds at least
  // one tile, even when the width is too small.
  const int step = styleEditor::kSize.width() + styleSheetEditor::kGap;
  const int perRow =
      std::max(1, (width - 2 * styleSheetEditor::kMargin + styleSheetEditor::kGap) / step);
  const int row = index / perRow;
  const int column = index % perRow;
  return {styleSheetEditor::kMargin + column * step,
          styleSheetEditor::kMargin + row * (styleEditor::kSize.height() + styleSheetEditor::kGap)};
}

} // namespace

styleSheetEditor::styleSheetEditor(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Colors & Gradients"));
  setWindowModality(Qt::WindowModal);
  setModal(true);
  const int width = 2 * kMargin + 2 * styleEditor::kSize.width() + kGap;
  setFixedWidth(width);
  mScroll = new QScrollArea(this);
  mScroll->setFrameShape(QFrame::NoFrame);
  mScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mCanvas = new QWidget;
  mScroll->setWidget(mCanvas);
  // The canvas keeps the size updateHeight gives it instead of following the scroll area, so a
  // tall sheet scrolls vertically.
  mScroll->setWidgetResizable(false);

  addStyleButton = new QPushButton(QString::fromUtf8("+  ") + kNewStyle(), this);
  closeButton = new QPushButton(kSave(), this);
  closeButton->setDefault(true);
  cancelButton = new QPushButton(kCancel(), this);
  connect(addStyleButton, &QPushButton::clicked, this, &styleSheetEditor::addStyle);
  connect(closeButton, &QPushButton::clicked, this, &styleSheetEditor::save);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

  // This is a single-shot 100 ms timer that redraws every tile's dial when it fires.
  dialTickler.setSingleShot(true);
  dialTickler.setInterval(100);
  connect(&dialTickler, &QTimer::timeout, this, [this] {
    for (styleEditor* tile : mTiles)
      tile->tickleDial();
  });
  commit = [](IRStyleSheet& table, const std::vector<std::shared_ptr<IRFiller>>& fills) {
    table.clear();
    for (const auto& fill : fills)
      table.set(fill->ID(), fill);
  };
}

styleSheetEditor::~styleSheetEditor() {
  // The shared colour panel is closed here too, in case the dialog is destroyed without passing
  // through done.
  colorWell::closeSharedPanel();
}

void styleSheetEditor::editStyleSheet(IRStyleSheet* table) {
  mTable = table;
  // Old tiles go through deleteLater, so they are destroyed once control returns to the event
  // loop. A null table leaves the sheet empty, and null fills get no tile.
  for (styleEditor* tile : mTiles)
    tile->deleteLater();
  mTiles.clear();
  if (table)
    for (const auto& [id, fill] : *table)
      if (fill)
        addTile(fill, false);
  updateHeight();
  updateLayout(false);
}

// A tile that doesn't slide goes straight to the place of the index it is about to take,
// mTiles.size(), because push_back comes last. A sliding tile waits for updateLayout to animate it
// into place.
styleEditor* styleSheetEditor::addTile(const std::shared_ptr<IRFiller>& fill, bool slideIn) {
  auto* tile = new styleEditor(mCanvas);
  tile->editStyle(fill);
  // A new tile slides in from just above the top edge.
  tile->move(slideIn ? QPoint(kMargin, -styleEditor::kSize.height())
                     : tilePlace(int(mTiles.size()), width()));
  tile->show();
  connect(tile, &styleEditor::action, this, &styleSheetEditor::showActionMenu);
  mTiles.push_back(tile);
  return tile;
}

void styleSheetEditor::addStyle() {
  auto fill = std::make_shared<IRFiller>(
      kUntitled().toStdString(), newUUID(), IRKeys::fillType::solid,
      RGBAColor::fromBytes(0x2C, 0xCE, 0xFF), RGBAColor::fromBytes(0xFF, 0x9F, 0x2C), 90);
  styleEditor* tile = addTile(fill, true);
  // This loads the new tile's controls from its copy. Focusing and selecting the name lets typing
  // replace the untitled caption at once.
  tile->updateColors();
  updateHeight();
  updateLayout();
  tile->styleName->setFocus();
  tile->styleName->selectAll();
  mScroll->ensureWidgetVisible(tile);
}

QMenu* styleSheetEditor::actionMenu(styleEditor* tile) {
  auto* menu = new QMenu(this);
  const auto add = [&](const QString& caption, const QString& tag) {
    menu->addAction(caption)->setData(tag);
  };
  if (tile->fill() && tile->fill()->type() != IRKeys::fillType::solid) {
    add(kSwapColors(), "swap");
    menu->addSeparator();
  }
  add(kDuplicate(), "dupe");
  menu->addSeparator();
  add(kRemove(), "remove");
  return menu;
}

void styleSheetEditor::showActionMenu(styleEditor* tile) {
  QMenu* menu = actionMenu(tile);
  // exec blocks until the menu closes and returns null when it is dismissed without a choice, so
  // tag stays empty and nothing runs.
  QAction* chosen =
      menu->exec(tile->actionButton->mapToGlobal(QPoint(0, tile->actionButton->height())));
  const QString tag = chosen ? chosen->data().toString() : QString();
  menu->deleteLater();
  if (!tag.isEmpty())
    performAction(tile, tag);
}

void styleSheetEditor::performAction(styleEditor* tile, const QString& tag) {
  const auto at = std::find(mTiles.begin(), mTiles.end(), tile);
  // A tile that is not in mTiles, or has no fill, is ignored, and so are unknown tags. Tags match
  // regardless of case.
  if (at == mTiles.end() || !tile->fill())
    return;
  if (tag.compare("swap", Qt::CaseInsensitive) == 0) {
    tile->swapColor();
  } else if (tag.compare("dupe", Qt::CaseInsensitive) == 0) {
    // A copy with a fresh ID, named after the original.
    auto copy = std::make_shared<IRFiller>(tile->fill()->dictionaryValue(), true);
    copy->setName(tile->fill()->name() + kCopySuffix().toStdString());
    styleEditor* added = addTile(copy, true);
    added->updateColors();
    updateHeight();
    updateLayout();
    added->styleName->setFocus();
  } else if (tag.compare("remove", Qt::CaseInsensitive) == 0) {
    // The tile is disconnected and taken out of mTiles before it goes, so its later signals can't
    // reach this sheet and updateLayout closes the gap. Its fill leaves the table only when Save
    // commits the remaining tiles.
    tile->disconnect(this);
    mTiles.erase(at);
    tile->hide();
    tile->deleteLater();
    updateHeight();
    updateLayout();
  }
}

void styleSheetEditor::save() {
  std::vector<std::shared_ptr<IRFiller>> fills;
  // Tiles without a fill are skipped. With no table or no commit function, the dialog still
  // accepts but writes nothing.
  for (styleEditor* tile : mTiles)
    if (tile->fill())
      fills.push_back(tile->fill());
  if (mTable && commit)
    commit(*mTable, fills);
  accept();
}

void styleSheetEditor::done(int result) {
  for (styleEditor* tile : mTiles)
    tile->disconnect(this);
  colorWell::closeSharedPanel();
  QDialog::done(result);
}

void styleSheetEditor::updateHeight() {
  // Rows are two tiles each, rounded up: 3 tiles make 2 rows, so the canvas is 2*(96+16)+20 = 244
  // high. An empty sheet still keeps the height of one row.
  const int rows = (int(mTiles.size()) + 1) / 2;
  const int tilesHeight = std::max(1, rows) * (styleEditor::kSize.height() + kGap) + kMargin;
  const int wanted = tilesHeight + 4 + cancelButton->sizeHint().height() + kMargin;
  // Tall sheets scroll rather than leave the screen.
  int room = 900;
  // The dialog may take at most four fifths of the available height of the parent's screen, or of
  // the primary screen. If neither is found, 900 is the bound.
  if (const QScreen* screen =
          parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())
    room = screen->availableGeometry().height() * 4 / 5;
  mCanvas->resize(width(), tilesHeight);
  setFixedHeight(std::min(wanted, room));
}

void styleSheetEditor::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The button row sits kMargin above the bottom edge, and the scroll area fills everything above
  // it less a 4-pixel gap. Save and Cancel are each 96 wide, right-aligned and 12 apart.
  const int buttons = height() - kMargin - kButtonRow;
  mScroll->setGeometry(0, 0, width(), buttons - 4);
  addStyleButton->setGeometry(kMargin, buttons, addStyleButton->sizeHint().width() + 8, kButtonRow);
  cancelButton->setGeometry(width() - kMargin - 2 * 96 - 12, buttons, 96, kButtonRow);
  closeButton->setGeometry(width() - kMargin - 96, buttons, 96, kButtonRow);
}

void styleSheetEditor::updateLayout(bool animated) {
  auto* group = new QParallelAnimationGroup(this);
  for (size_t i = 0; i < mTiles.size(); ++i) {
    const QPoint goal = tilePlace(int(i), width());
    // Before the dialog is shown, or when no animation is asked for, tiles jump straight to their
    // places. Otherwise they all slide there together over 200 ms.
    if (!animated || !isVisible()) {
      mTiles[i]->move(goal);
      continue;
    }
    auto* slide = new QPropertyAnimation(mTiles[i], "pos", group);
    slide->setDuration(200);
    slide->setEndValue(goal);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    group->addAnimation(slide);
  }
  group->start(QAbstractAnimation::DeleteWhenStopped);
}

bool styleSheetEditor::event(QEvent* event) {
  // Coming back to the sheet (from the colour panel, say) shows each copy as it is.
  if (event->type() == QEvent::WindowActivate)
    for (styleEditor* tile : mTiles)
      tile->updateColors();
  return QDialog::event(event);
}
