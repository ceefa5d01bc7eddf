// The document window: its regions, button lists, selection rules, undo integration and the
// coalescing timer. Menus, saving and closing are in DocumentWindowCommands.cpp.
#include "ui/DocumentWindow.h"

#include "base/cvNotificationCenter.h"
#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "model/IRTargetStyle.h"
#include "picture/DKPicture.h"
#include "ui/DocumentOps.h"
#include "ui/buttonPanel.h"
#include "ui/iconButton.h"
#include "ui/iconEditorCanvas.h"
#include "ui/layerList.h"
#include "ui/uiPictures.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr QSize kContentSize{1025, 700};
constexpr QSize kRecordButtonSize{96, 76};
constexpr QSize kStyleButtonSize{64, 80};
constexpr int kButtonGap = 12;
constexpr int kRightColumn = 257;
constexpr int kCollapsedIconPanel = 137;

// Forwards notifications to the window while it lives; the centre holds it weakly.
class windowListener : public cvNotificationListener {
public:
  explicit windowListener(
      std::function<void(const std::string&, const std::any&, const std::any&)> deliver)
      : mDeliver(std::move(deliver)) {}
  void notificationReceived(const std::string& name, const std::any& value1,
                            const std::any& value2) override {
    if (mDeliver)
      mDeliver(name, value1, value2);
  }

private:
  std::function<void(const std::string&, const std::any&, const std::any&)> mDeliver;
};

// The one-colour pictogram of a target's platform; the record's own picture for other kinds.
QImage targetPictogram(IRTargetDescription& target, qreal ratio) {
  const char* name = nullptr;
  switch (target.value("type").toInteger(-1)) {
  case std::int64_t(IRKeys::targetType::macOS):
    name = "pictogramDesktop";
    break;
  case std::int64_t(IRKeys::targetType::windows):
    name = "pictogramWindows";
    break;
  case std::int64_t(IRKeys::targetType::iOS):
    name = "pictogramPhone";
    break;
  case std::int64_t(IRKeys::targetType::favicon):
    name = "pictogramFavicon";
    break;
  case std::int64_t(IRKeys::targetType::safari):
    name = "pictogramPinnedTab";
    break;
  default:
    return uiPictures::pictureImage(target.displayIcon(), {40, 40}, ratio);
  }
  return uiPictures::namedImage(name, {40, 40}, ratio);
}

} // namespace

// The content area: paints the window's background tile, its pattern fixed to the top edge.
class DocumentWindow::backgroundView : public QWidget {
public:
  explicit backgroundView(QWidget* parent) : QWidget(parent) {}
  void setTile(QImage image) {
    tile = std::move(image);
    update();
  }
  QImage tile;

protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    uiPictures::drawTiled(painter, event->rect(), tile, QPoint(0, 0));
  }
};

std::function<QString()> DocumentWindow::defaultBackgroundName = [] {
  return QString(IRDocument::kDefaultBackgroundName);
};
std::function<void(const QString&)> DocumentWindow::setDefaultBackgroundName = [](const QString&) {
};
std::function<bool()> DocumentWindow::canOptimizeForSpeed = [] { return true; };
std::function<void(bool)> DocumentWindow::setCanOptimizeForSpeed = [](bool) {};
std::function<bool()> DocumentWindow::closeAlwaysConfirmsChanges = [] { return true; };

const std::vector<std::pair<QString, QString>>& DocumentWindow::backgrounds() {
  static const std::vector<std::pair<QString, QString>> list = {
      {tr("Grided paper"), "backgroundGrided-paper"},
      {tr("Plain paper"), "backgroundWhite-paper"},
      {tr("Blueprint"), "bluePrintPattern"},
      {tr("Checkerboard"), "backgroundCheckerBoard"},
      {tr("Dark texture"), "NSTexturedFullScreenBackgroundColor"}};
  return list;
}

DocumentWindow::DocumentWindow(QWidget* parent)
    : QMainWindow(parent), mDocument(std::make_unique<IRDocument>()) {
  setAttribute(Qt::WA_DeleteOnClose);
  presentSheet = [](QWidget* owner, const sheetRequest& request) {
    return showSheet(owner, request);
  };
  coalescedUpdateTimer.setSingleShot(true);
  coalescedUpdateTimer.setInterval(33);
  connect(&coalescedUpdateTimer, &QTimer::timeout, this, &DocumentWindow::coalescedUpdateShot);
  autoSaveTimer.setInterval(30'000);
  connect(&autoSaveTimer, &QTimer::timeout, this, &DocumentWindow::autoSaveIfUntitled);
  autoSaveTimer.start();

  mListener = std::make_shared<windowListener>(
      [this](const std::string& name, const std::any& value1, const std::any& value2) {
        notificationReceived(name, value1, value2);
      });
  cvNotificationCenter::shared().listen(
      mListener,
      std::vector<std::string>{"styleSheetEditor.changedSheet", "riraZurudede.exportThisIcon",
                               "irtargetDescription.layerRemoved"});
  buildControls();
  wireDocument();
  resize(kContentSize);
  setMinimumSize(880, 560);
}

DocumentWindow::~DocumentWindow() {
  mListener.reset();
  clearButtons(mStyleList);
  clearButtons(mTargetList);
  clearButtons(mIconList);
}

void DocumentWindow::wireDocument() {
  mDocument->undoChanged = [this](int reason) { undoChanged(reason); };
  mDocument->showMessage = [this](const std::string& message) {
    ++mMessagesShown;
    sheetRequest request;
    request.message = QString::fromStdString(message);
    request.actionCaption = tr("OK");
    request.showCancel = false;
    presentSheet(this, request);
  };
  mDocument->askOpenAnyway = [this](const std::string& message, const std::string& explanation) {
    ++mMessagesShown;
    sheetRequest request;
    request.message = QString::fromStdString(message);
    request.explanation = QString::fromStdString(explanation);
    request.actionCaption = tr("Open Anyway");
    return presentSheet(this, request) == sheetAnswer::action;
  };
  mDocument->askSaveLocation =
      [this](const std::string& suggested) -> std::optional<std::filesystem::path> {
    return askSaveLocation ? askSaveLocation(QString::fromStdString(suggested)) : std::nullopt;
  };
}

QWidget* DocumentWindow::iconPanel() const {
  return mIconPanel;
}

std::shared_ptr<IRTargetDescription> DocumentWindow::currentTarget() const {
  return mDocument->currentTarget();
}

void DocumentWindow::setOptimizeForSpeed(bool on) {
  const bool fast = on && canOptimizeForSpeed() && devicePixelRatioF() != 1.0;
  if (fast == mOptimizeForSpeed)
    return;
  mOptimizeForSpeed = fast;
  mEditorCanvas->invalidate();
}

// --- Regions

void DocumentWindow::buildControls() {
  mBackground = new backgroundView(this);
  setCentralWidget(mBackground);

  mEditorCanvas = new iconEditorCanvas(mBackground);

  mTargetPanel = new buttonPanel(kCaptionTarget(), mBackground);
  mIconPanel = new buttonPanel(kCaptionIcon(), mBackground);
  mIconPanel->header()->hide();
  connect(mIconPanel, &buttonPanel::hoverChanged, this, [this](bool inside) {
    if (inside != mIconRowExpanded)
      layoutIconRow(inside);
  });
  mStylePanel = new buttonPanel(kCaptionStyles(), mBackground);
  mStyleScroll = new QScrollArea(mStylePanel);
  mStyleScroll->setFrameShape(QFrame::NoFrame);
  mStyleScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mStyleScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mStyleScroll->setStyleSheet(
      "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
      "QScrollBar:horizontal { height: 6px; background: transparent; margin: 0 12px; }"
      "QScrollBar::handle:horizontal { background: rgba(60, 69, 84, 70); border-radius: 3px; "
      "min-width: 24px; }"
      "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
      "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }");
  mStyleStrip = new QWidget;
  mStyleStrip->setAttribute(Qt::WA_TranslucentBackground);
  mStyleScroll->setWidget(mStyleStrip);

  mBuildMenu = new QPushButton(kCaptionBuildIcons(), mTargetPanel);
  auto* buildMenu = new QMenu(mBuildMenu);
  buildMenu->addAction(kCaptionBuildAllIcons(), this, &DocumentWindow::buildAllSelected);
  buildMenu->addAction(kCaptionBuildCurrentIconOnly(), this, &DocumentWindow::buildCurrentOnly);
  buildMenu->addSeparator();
  buildMenu->addAction(kCaptionApplyToFolder(), this, &DocumentWindow::applyToFolderCommand);
  mBuildMenu->setMenu(buildMenu);

  mPreviewButton = new QToolButton(mBackground);
  mPreviewButton->setAutoRaise(true);
  mPreviewButton->setToolTip(tr("Preview and background"));
  mPreviewButton->setIconSize({28, 28});
  mPreviewButton->setIcon(QIcon(QPixmap::fromImage(
      uiPictures::namedImage("previewIcon", {28, 28}, qApp->devicePixelRatio()))));
  connect(mPreviewButton, &QToolButton::clicked, this, &DocumentWindow::showPreviewMenu);

  // The layer list with its heading, and the toolbar below it.
  mLayersBox = new buttonPanel(kCaptionLayers(), mBackground);
  mLayersList = new layerList(mLayersBox);
  mLayersList->setFrameShape(QFrame::NoFrame);
  mLayersList->setAlternatingRowColors(true);
  mLayersList->setStyleSheet("QListWidget { background: white; alternate-background-color: "
                             "#E6E6E6; } QListWidget::item { height: 20px; }");
  mLayersList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mLayersList->setEditTriggers(QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed);
  connect(mLayersList, &QListWidget::itemSelectionChanged, this,
          &DocumentWindow::layerSelectionChanged);
  connect(mLayersList, &QListWidget::itemChanged, this, &DocumentWindow::layerItemChanged);

  mLayerToolbar = new QWidget(mBackground);
  auto* segments = new QHBoxLayout(mLayerToolbar);
  segments->setContentsMargins(0, 0, 0, 0);
  segments->setSpacing(0);
  const auto segment = [&](const QString& text, const QString& tip, int width) {
    auto* button = new QToolButton(mLayerToolbar);
    button->setText(text);
    button->setToolTip(tip);
    button->setFixedHeight(20);
    if (width > 0)
      button->setFixedWidth(width);
    else
      button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    segments->addWidget(button);
    mLayerSegments.push_back(button);
    return button;
  };
  connect(segment(tr("+ Layer"), kCaptionAddLayer(), 72), &QToolButton::clicked, this,
          &DocumentWindow::showAddLayerMenu);
  connect(segment(tr("FX"), kCaptionEditEffects(), 24), &QToolButton::clicked, this,
          &DocumentWindow::showEffectsMenu);
  QToolButton* spacer = segment(QString(), QString(), 0);
  spacer->setEnabled(false);
  spacer->setStyleSheet("QToolButton { border-left: none; border-right: none; }");
  QToolButton* trash = segment(QString(), kCaptionDeleteLayer(), 24);
  trash->setIcon(QIcon(
      QPixmap::fromImage(uiPictures::namedImage("trashIcon", {14, 14}, qApp->devicePixelRatio()))));
  trash->setIconSize({14, 14});
  connect(trash, &QToolButton::clicked, this, &DocumentWindow::confirmDeleteLayer);
  mLayerToolbar->setStyleSheet(
      "QToolButton { border: 1px solid #B3B3B3; background: white; padding: 0 4px; }"
      "QToolButton:pressed { background: #D9D9D9; }"
      "QToolButton:disabled { color: #A6A6A6; }");

  // The properties palette's place; the palette itself plugs in here.
  mLayerProperties = new buttonPanel(QString(), mBackground);
  static_cast<buttonPanel*>(mLayerProperties)->header()->hide();
  buildPalette(mLayerProperties);

  hideableControls = {mIconPanel, mTargetPanel,  mStylePanel,
                      mLayersBox, mEditorCanvas, mLayerToolbar};
  mIconPanel->raise();
  setBackgroundName(QString::fromStdString(mDocument->backgroundName));
  updateLayerToolbar();
  wireCanvas();
}

void DocumentWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  layoutRegions();
}

void DocumentWindow::showEvent(QShowEvent* event) {
  // The content area (under the menu bar) opens at its designed size.
  if (!mSized) {
    mSized = true;
    const int bar = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    resize(kContentSize.width(), kContentSize.height() + bar);
  }
  QMainWindow::showEvent(event);
}

void DocumentWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ScreenChangeInternal) {
    refreshButtonPictures();
    updateStyleIcons();
    mEditorCanvas->invalidate();
  }
}

void DocumentWindow::layoutRegions() {
  if (!mBackground)
    return;
  const int W = mBackground->width();
  const int H = mBackground->height();
  const int right = W - kRightColumn;
  mTargetPanel->setGeometry(-1, 119, 128, H - 118);
  mBuildMenu->setGeometry(13, mTargetPanel->height() - 36, 103, 24);
  mEditorCanvas->setGeometry(127, 0, W - 127 - kRightColumn, H);
  mPreviewButton->setGeometry(right - 61, H - 40, 40, 40);
  mStylePanel->setGeometry(right, -1, kRightColumn, 145);
  mStyleScroll->setGeometry(1, 26, kRightColumn - 2, 104);
  mLayersBox->setGeometry(right, 143, kRightColumn, 130);
  mLayersList->setGeometry(1, 26, kRightColumn - 2, 130 - 27);
  mLayerToolbar->setGeometry(right + 1, 272, 255, 20);
  mLayerProperties->setGeometry(right, 291, kRightColumn, H - 290);
  layoutIconRow(mIconRowExpanded);
  layoutTargetColumn();
  layoutStyleRow();
}

// --- Button lists

void DocumentWindow::clearButtons(std::vector<iconButton*>& list) {
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    (*it)->disconnect(this);
    (*it)->deleteLater();
    (*it)->hide();
  }
  list.clear();
}

iconButton* DocumentWindow::makeButton(QWidget* panel, QSize size, int pictureSize) {
  auto* button = new iconButton(panel);
  button->resize(size);
  button->setIconSize(pictureSize);
  button->show();
  return button;
}

QImage DocumentWindow::buttonPicture(const std::shared_ptr<IRIconDescription>& icon,
                                     int points) const {
  return icon ? uiPictures::pictureImage(icon->displayIcon(), {points, points}, devicePixelRatioF())
              : QImage();
}

void DocumentWindow::showDocument() {
  fillIconList();
  fillTargetList();
  fillStyleList();
  updateOptionsLayerList();
  showDocumentInPalette();
  mEditorCanvas->setEditorSize(int(mDocument->editorSize));
  mEditorCanvas->invalidate();
  updateTitle();
  emit menusNeedUpdate();
}

void DocumentWindow::fillIconList() {
  clearButtons(mIconList);
  for (const auto& icon : mDocument->icons()) {
    iconButton* button = makeButton(mIconPanel, kRecordButtonSize, 80);
    button->tag = icon;
    button->setCaption(QString::fromStdString(icon->name()));
    button->setIcon(buttonPicture(icon, 52));
    button->setSelected(icon == mDocument->currentIcon());
    connect(button, &iconButton::clicked, this, [this, button] { iconClicked(button); });
    connect(button, &iconButton::captionChanged, this,
            [button](const QString& text) { button->tag->setValue("name", text.toStdString()); });
    connect(button, &iconButton::rightClick, this,
            [this, button](const QPoint& at) { recordRightClicked(button, at, true); });
    mIconList.push_back(button);
  }
  layoutIconRow(mIconRowExpanded);
}

void DocumentWindow::fillTargetList() {
  clearButtons(mTargetList);
  const auto icon = mDocument->currentIcon();
  if (!icon)
    return;
  for (const auto& target : icon->allTargets()) {
    iconButton* button = makeButton(mTargetPanel, kRecordButtonSize, 40);
    button->tag = target;
    button->setCaption(QString::fromStdString(target->name()));
    button->setToolTip(tr("Include in Build"));
    button->setIcon(targetPictogram(*target, devicePixelRatioF()));
    button->setCheckVisible(true);
    button->setChecked(target->includedInBuild());
    button->setSelected(target == mDocument->currentTarget());
    connect(button, &iconButton::clicked, this, [this, button] { targetClicked(button); });
    connect(button, &iconButton::captionChanged, this,
            [button](const QString& text) { button->tag->setValue("name", text.toStdString()); });
    connect(button, &iconButton::checkValueChanged, this,
            [button](bool on) { button->tag->setValue("includeInBuild", on); });
    connect(button, &iconButton::rightClick, this,
            [this, button](const QPoint& at) { recordRightClicked(button, at, false); });
    wireTargetButton(button);
    mTargetList.push_back(button);
  }
  layoutTargetColumn();
}

void DocumentWindow::fillStyleList() {
  clearButtons(mStyleList);
  const auto target = mDocument->currentTarget();
  if (!target)
    return;
  const std::string selectedID = target->lastSelectedStyleID();
  for (const auto& style : mDocument->availableStyles()) {
    iconButton* button = makeButton(mStyleStrip, kStyleButtonSize, 48);
    button->tag = style;
    button->setRenamable(false);
    button->setCaption(QString::fromStdString(style->name()));
    button->setSelected(style->ID() == selectedID);
    connect(button, &iconButton::clicked, this, [this, button] { styleClicked(button); });
    connect(button, &iconButton::rightClick, this,
            [this, button](const QPoint& at) { styleRightClicked(button, at); });
    mStyleList.push_back(button);
  }
  layoutStyleRow();
  updateStyleIcons();
}

void DocumentWindow::refreshButtonPictures() {
  for (iconButton* button : mIconList)
    button->setIcon(buttonPicture(std::static_pointer_cast<IRIconDescription>(button->tag), 52));
  fillTargetList();
}

void DocumentWindow::layoutIconRow(bool expanded) {
  mIconRowExpanded = expanded;
  const int first = (128 - kRecordButtonSize.width()) / 2 + 9;
  const int step = kRecordButtonSize.width() + kButtonGap;
  int selected = 0;
  for (size_t i = 0; i < mIconList.size(); ++i)
    if (mIconList[i]->selected())
      selected = int(i);
  // Collapsed, the row slides left so that the selected icon sits at the first place.
  const int shift = expanded ? 0 : selected * step;
  for (size_t i = 0; i < mIconList.size(); ++i) {
    mIconList[i]->move(first + int(i) * step - shift, 32);
    // Collapsed, only the selected icon shows: no edge of a neighbour peeks in.
    mIconList[i]->setVisible(expanded || int(i) == selected);
  }
  const int expandedWidth = mIconList.empty()
                                ? kCollapsedIconPanel
                                : first + int(mIconList.size()) * step - kButtonGap + 8;
  const QRect goal(-10, -1, expanded ? expandedWidth : kCollapsedIconPanel, 121);
  mIconPanel->setCornerRadius(expanded ? 8 : 0);
  if (mIconPanel->geometry() != goal && isVisible()) {
    auto* animation = new QPropertyAnimation(mIconPanel, "geometry", mIconPanel);
    animation->setDuration(150);
    animation->setEndValue(goal);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
  } else {
    mIconPanel->setGeometry(goal);
  }
  mIconPanel->raise();
}

void DocumentWindow::layoutTargetColumn() {
  const int x = (mTargetPanel->width() - kRecordButtonSize.width()) / 2;
  for (size_t i = 0; i < mTargetList.size(); ++i)
    mTargetList[i]->move(x, 32 + int(i) * (kRecordButtonSize.height() + kButtonGap));
}

void DocumentWindow::layoutStyleRow() {
  const int step = kStyleButtonSize.width() + kButtonGap;
  for (size_t i = 0; i < mStyleList.size(); ++i)
    mStyleList[i]->move(11 + int(i) * step, 4);
  const int width = mStyleList.empty() ? 0 : 11 + int(mStyleList.size()) * step + kButtonGap;
  mStyleStrip->resize(std::max(width, mStyleScroll->viewport()->width()),
                      kStyleButtonSize.height() + 8);
}

void DocumentWindow::selectButton(std::vector<iconButton*>& list, iconButton* chosen) {
  for (iconButton* button : list)
    button->setSelected(button == chosen);
}

// --- Selection

void DocumentWindow::iconClicked(iconButton* button) {
  if (button->selected())
    return;
  const QImage before = mEditorCanvas->storeCurrentIconForAnimation();
  selectButton(mIconList, button);
  mDocument->selectIcon(std::static_pointer_cast<IRIconDescription>(button->tag));
  fillTargetList();
  fillStyleList();
  updateOptionsLayerList();
  mEditorCanvas->animate(before);
  emit menusNeedUpdate();
}

void DocumentWindow::targetClicked(iconButton* button) {
  if (button->selected())
    return;
  const QImage before = mEditorCanvas->storeCurrentIconForAnimation();
  selectButton(mTargetList, button);
  mDocument->selectTarget(std::static_pointer_cast<IRTargetDescription>(button->tag));
  fillStyleList();
  updateOptionsLayerList();
  mEditorCanvas->animate(before);
  emit menusNeedUpdate();
}

void DocumentWindow::styleClicked(iconButton* button) {
  if (button->selected() || !mDocument->currentTarget())
    return;
  // The look being left is kept in localStyles: refresh the button that shows it.
  iconButton* previous = nullptr;
  for (iconButton* other : mStyleList)
    if (other->selected())
      previous = other;
  const QImage before = mEditorCanvas->storeCurrentIconForAnimation();
  selectButton(mStyleList, button);
  mDocument->selectStyle(*std::static_pointer_cast<IRTargetStyle>(button->tag));
  if (previous)
    previous->setIcon(DocumentOps::renderStyle(
        *mDocument, *mDocument->currentTarget(),
        *std::static_pointer_cast<IRTargetStyle>(previous->tag),
        mDocument->localStyles->value(previous->tag->ID()).isDictionary()
            ? mDocument->localStyles->value(previous->tag->ID()).asDictionary()
            : nullptr,
        {previous->iconSize(), previous->iconSize()}, devicePixelRatioF()));
  updateVisiblePreviews();
  updateOptionsLayerList();
  mEditorCanvas->animate(before);
}

void DocumentWindow::styleRightClicked(iconButton* button, const QPoint& where) {
  QMenu menu(this);
  QAction* reset = menu.addAction(tr("Reset style"));
  if (menu.exec(where) == reset)
    resetStyleButton(button);
}

void DocumentWindow::resetStyleButton(iconButton* button) {
  const auto style = std::static_pointer_cast<IRTargetStyle>(button->tag);
  mDocument->resetStyle(*style, button->selected());
  markChanged(); // the user's version of the style is part of the document
  updateVisiblePreviews();
  updateOptionsLayerList();
  updateStyleIcons();
}

void DocumentWindow::recordRightClicked(iconButton* button, const QPoint& where, bool isIcon) {
  QMenu menu(this);
  QAction* rename = menu.addAction(tr("Rename"));
  QAction* remove =
      menu.addAction(tr("Remove \"%1\"...").arg(QString::fromStdString(button->tag->name())));
  QAction* chosen = menu.exec(where);
  if (chosen == rename) {
    button->rename();
  } else if (chosen == remove) {
    auto& list = isIcon ? mIconList : mTargetList;
    const auto at = std::find(list.begin(), list.end(), button);
    if (at == list.end())
      return;
    if (isIcon)
      iconListItemRemove(int(at - list.begin()), true);
    else
      targetListItemRemove(int(at - list.begin()), true);
  }
}

// --- Removing buttons

namespace {

sheetRequest lastRemainingSheet(const QString& name, bool isIcon) {
  sheetRequest request;
  request.message =
      isIcon ? DocumentWindow::tr("You can't remove \"%1\", as he's the last remaining icon.")
             : DocumentWindow::tr("You can't remove \"%1\", as he's the last remaining target.");
  request.message = request.message.arg(name);
  request.explanation = isIcon
                            ? DocumentWindow::tr("Please consider adding at least another couple "
                                                 "of other icons to keep this little guy from "
                                                 "being lonely")
                            : DocumentWindow::tr("Please consider adding at least another couple "
                                                 "of other targets to keep this little guy from "
                                                 "being lonely");
  request.actionCaption = DocumentWindow::tr("I'll consider");
  request.showCancel = false;
  return request;
}

sheetRequest confirmRemovalSheet(const QString& name) {
  sheetRequest request;
  request.message = DocumentWindow::tr("Are you sure you want to remove \"%1\"?").arg(name);
  request.explanation =
      DocumentWindow::tr("If you can change your mind, you can undo this operation.");
  request.actionCaption = DocumentWindow::tr("Remove");
  return request;
}

} // namespace

void DocumentWindow::iconListItemRemove(int index, bool ask) {
  recordListItemRemove(mIconList, index, ask, true);
}

void DocumentWindow::targetListItemRemove(int index, bool ask) {
  recordListItemRemove(mTargetList, index, ask, false);
}

void DocumentWindow::recordListItemRemove(std::vector<iconButton*>& list, int index, bool ask,
                                          bool isIcon) {
  if (index < 0 || size_t(index) >= list.size())
    return;
  iconButton* button = list[size_t(index)];
  const QString name = QString::fromStdString(button->tag->name());
  if (ask) {
    if (list.size() == 1) {
      presentSheet(this, lastRemainingSheet(name, isIcon));
      return;
    }
    if (presentSheet(this, confirmRemovalSheet(name)) != sheetAnswer::action)
      return;
    const bool removed =
        isIcon
            ? mDocument->removeIcon(std::static_pointer_cast<IRIconDescription>(button->tag))
            : mDocument->removeTarget(std::static_pointer_cast<IRTargetDescription>(button->tag));
    if (!removed)
      return;
  }
  list.erase(list.begin() + index);
  button->disconnect(this);
  button->deleteLater();
  button->hide();
  if (ask) {
    // The model made the neighbour current: show it.
    const std::shared_ptr<dictionaryWrapper> current =
        isIcon ? std::shared_ptr<dictionaryWrapper>(mDocument->currentIcon())
               : std::shared_ptr<dictionaryWrapper>(mDocument->currentTarget());
    for (iconButton* other : list)
      other->setSelected(other->tag == current);
    if (isIcon)
      fillTargetList();
    fillStyleList();
    updateOptionsLayerList();
    mEditorCanvas->invalidate();
  }
  isIcon ? layoutIconRow(mIconRowExpanded) : layoutTargetColumn();
}

void DocumentWindow::styleListItemRemove(int index) {
  if (index < 0 || size_t(index) >= mStyleList.size())
    return;
  iconButton* button = mStyleList[size_t(index)];
  mStyleList.erase(mStyleList.begin() + index);
  button->disconnect(this);
  button->deleteLater();
  button->hide();
  layoutStyleRow();
}

// --- Updates

void DocumentWindow::updateVisiblePreviews() {
  mEditorCanvas->invalidate();
  coalescedUpdateTimer.start(); // a pending shot is cancelled and started again
}

void DocumentWindow::coalescedUpdateShot() {
  ++mCoalescedUpdates;
  for (iconButton* button : mStyleList)
    if (button->selected())
      button->setIcon(DocumentOps::renderTarget(*mDocument, nullptr, IRKeys::renderingMode::editor,
                                                {button->iconSize(), button->iconSize()},
                                                devicePixelRatioF(), 144));
  emit coalescedUpdateFired();
}

void DocumentWindow::updateStyleIcons() {
  const auto target = mDocument->currentTarget();
  if (!target)
    return;
  for (iconButton* button : mStyleList) {
    const QSize points(button->iconSize(), button->iconSize());
    if (button->selected()) {
      button->setIcon(DocumentOps::renderTarget(*mDocument, target, IRKeys::renderingMode::editor,
                                                points, devicePixelRatioF(), 144));
      continue;
    }
    const Value local = mDocument->localStyles->value(button->tag->ID());
    button->setIcon(DocumentOps::renderStyle(
        *mDocument, *target, *std::static_pointer_cast<IRTargetStyle>(button->tag),
        local.isDictionary() ? local.asDictionary() : nullptr, points, devicePixelRatioF()));
  }
}

void DocumentWindow::undoChanged(int reason) {
  markChanged();
  if (reason == 1) {
    // An undo or redo may have brought records back or taken them away: show the model as it
    // is now.
    fillIconList();
    fillTargetList();
    fillStyleList();
    updateOptionsLayerList();
    showDocumentInPalette(); // the fill table may be another one now
    updateVisiblePreviews();
  }
  emit menusNeedUpdate();
}

void DocumentWindow::markChanged() {
  mDocument->setChanged(true);
  mAutoSavedSinceChange = false;
  updateTitle();
}

void DocumentWindow::updateTitle() {
  setWindowTitle(documentName() + "[*]");
  setWindowModified(mDocument->isChanged());
}

QString DocumentWindow::documentName() const {
  const auto file = DocumentOps::documentFile(*mDocument);
  if (file.empty())
    return tr("Untitled");
  return QString::fromStdString(DocumentOps::displayName(file));
}

bool DocumentWindow::hasFile() const {
  return !DocumentOps::documentFile(*mDocument).empty();
}

QString DocumentWindow::backgroundName() const {
  return QString::fromStdString(mDocument->backgroundName);
}

void DocumentWindow::setBackgroundName(const QString& name) {
  const std::string chosen =
      name.isEmpty() ? IRDocument::kDefaultBackgroundName : name.toStdString();
  const bool changed = chosen != mDocument->backgroundName;
  mDocument->backgroundName = chosen;
  auto picture = DKPicture::imageNamed(chosen);
  if (picture && chosen == "bluePrintPattern")
    picture->setSize(192, 192);
  const QSize points = picture ? QSize(int(picture->width()), int(picture->height())) : QSize();
  mBackground->setTile(uiPictures::pictureImage(picture, points, devicePixelRatioF()));
  if (changed)
    markChanged();
}
