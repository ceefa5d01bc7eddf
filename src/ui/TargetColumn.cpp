/*
 * Keeps a vertical, scrolling column of buttons, one per target of the controller's current icon,
 * with a build menu pinned below. fill rebuilds the column when the document or current icon
 * changes. A change of current target only moves the selection. wireButton connects each button to
 * the controller: a click chooses the target, caption edits rename it, the check box sets whether
 * it is built, the context menu can remove it, and the options button opens an export options
 * panel. Files dropped on a button get that button's target's icon; files dropped elsewhere on the
 * column get the current target's icon.
 */
#include "ui/TargetColumn.h"

#include "engine/IRExportOptions.h"
#include "engine/IRExportPanels.h"
#include "model/IRIconDescription.h"
#include "model/IRTargetDescription.h"
#include "render/pictureLookups.h"
#include "ui/DocumentController.h"
#include "ui/exportOptionsPanel.h"
#include "ui/iconButton.h"
#include "ui/recordButtons.h"
#include "ui/uiPictures.h"

#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace fs = std::filesystem;

namespace {

// The buttons' scroll area starts under the caption; the first button stands where it did
// before the column scrolled.
constexpr int kScrollTop = 26;
// The first button sits 6 pixels into the scroll area (32 - 26), which layout works out from these
// two values.
constexpr int kFirstButton = 32;

// The one-colour pictogram of a target's platform; the record's own picture for other kinds.
QImage targetPictogram(IRTargetDescription& target, qreal ratio) {
  const char* name = nullptr;
  // A missing type reads as -1 and takes the default branch.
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
    // Every picture is made 40 by 40 points at the given pixel ratio.
    return uiPictures::pictureImage(recordPicture(target), {40, 40}, ratio);
  }
  return uiPictures::namedImage(name, {40, 40}, ratio);
}

// Files and folders dragged from a file manager onto a target button (or the column) get
// that target's icon.
class targetDropFilter : public QObject {
public:
  targetDropFilter(QWidget* area, std::function<void(bool)> highlight,
                   std::function<void(const std::vector<fs::path>&)> apply)
      : QObject(area), mHighlight(std::move(highlight)), mApply(std::move(apply)) {
    // Parented to the watched widget, so it is deleted with it; drops are switched on for that
    // widget here.
    area->setAcceptDrops(true);
  }

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
    case QEvent::DragEnter: {
      auto* drag = static_cast<QDragEnterEvent*>(event);
      // Returning false for drags with no local files leaves them unaccepted and unhighlighted.
      if (localItems(drag->mimeData()).empty())
        return false;
      drag->acceptProposedAction();
      mHighlight(true);
      return true;
    }
    case QEvent::DragLeave:
      mHighlight(false);
      return true;
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      // The highlight is cleared before checking contents, so a drop with no files still removes
      // it.
      mHighlight(false);
      const auto items = localItems(drop->mimeData());
      if (items.empty())
        return false;
      drop->acceptProposedAction();
      mApply(items);
      return true;
    }
    default:
      return false;
    }
  }

private:
  static std::vector<fs::path> localItems(const QMimeData* data) {
    std::vector<fs::path> items;
    if (data)
      for (const QUrl& url : data->urls())
        if (url.isLocalFile())
          items.emplace_back(url.toLocalFile().toStdString());
    return items;
  }
  std::function<void(bool)> mHighlight;
  std::function<void(const std::vector<fs::path>&)> mApply;
};

} // namespace

TargetColumn::TargetColumn(DocumentController& controller, QWidget* parent)
    : buttonPanel(tr("Target"), parent), mController(controller) {
  mBuildMenu = new QPushButton(tr("Build icons"), this);
  auto* menu = new QMenu(mBuildMenu);
  menu->addAction(tr("Build all selected icons..."), &controller,
                  &DocumentController::buildAllSelected);
  menu->addAction(tr("Build current icon only..."), &controller,
                  &DocumentController::buildCurrentOnly);
  menu->addSeparator();
  menu->addAction(tr("Apply selected icon to a folder..."), &controller,
                  &DocumentController::applyToFolder);
  mBuildMenu->setMenu(menu);
  // The targets scroll when the window is too short for all of them and the build menu.
  mScroll = thinScrollArea(this, Qt::Vertical);
  mStrip = new QWidget;
  mStrip->setAttribute(Qt::WA_TranslucentBackground);
  mScroll->setWidget(mStrip);
  // The column around the buttons takes drops for the current target.
  installEventFilter(new targetDropFilter(
      this, [](bool) {},
      [this](const std::vector<fs::path>& items) {
        for (const fs::path& item : items)
          mController.applyIconToFile(item, mController.currentTarget());
      }));
  connect(&controller, &DocumentController::documentShown, this, &TargetColumn::fill);
  connect(&controller, &DocumentController::currentIconChanged, this, &TargetColumn::fill);
  connect(&controller, &DocumentController::currentTargetChanged, this,
          &TargetColumn::showSelection);
}

// The buttons are children: they go with the widget, without the hiding and signals that
// taking them away one by one would cause.
TargetColumn::~TargetColumn() = default;

void TargetColumn::fill() {
  recordButtons::clear(mButtons);
  const auto icon = mController.currentIcon();
  if (!icon)
    return;
  for (const auto& target : icon->allTargets()) {
    iconButton* button = recordButtons::make(mStrip, recordButtons::kRecordButtonSize, 40);
    button->tag = target;
    button->setCaption(QString::fromStdString(target->name()));
    button->setToolTip(tr("Include in Build"));
    button->setIcon(targetPictogram(*target, devicePixelRatioF()));
    button->setCheckVisible(true);
    button->setChecked(target->includedInBuild());
    // shared_ptr comparison is by object, so the current target's button is selected.
    button->setSelected(target == mController.currentTarget());
    wireButton(button);
    mButtons.push_back(button);
  }
  layout();
}

void TargetColumn::wireButton(iconButton* button) {
  // Each lambda below holds its own copy of the shared pointer.
  const auto target = std::static_pointer_cast<IRTargetDescription>(button->tag);
  connect(button, &iconButton::clicked, this, [this, button, target] {
    if (!button->selected())
      emit targetChosen(target);
  });
  connect(button, &iconButton::captionChanged, this,
          [this, target](const QString& text) { mController.renameRecord(target, text); });
  connect(button, &iconButton::checkValueChanged, this,
          [this, target](bool on) { mController.setIncludedInBuild(target, on); });
  connect(button, &iconButton::rightClick, this,
          [this, button](const QPoint& at) { rightClicked(button, at); });
  // The options button is shown only when the target's type has an export panel.
  button->setHasOptions(IRExportPanels::panelFor(std::int64_t(target->type())).has_value());
  connect(button, &iconButton::showOptions, this, [this, button] { showExportOptions(button); });
  // Each button gets its own filter. Because it accepts the drop, the files go to this button's
  // target rather than the current one.
  button->installEventFilter(new targetDropFilter(
      button, [button](bool on) { button->setDragHighlight(on); },
      [this, target](const std::vector<fs::path>& items) {
        for (const fs::path& item : items)
          mController.applyIconToFile(item, target);
      }));
}

void TargetColumn::showSelection() {
  for (iconButton* button : mButtons)
    button->setSelected(button->tag == mController.currentTarget());
}

void TargetColumn::removeAt(int index) {
  // An out-of-range index is ignored. Removal is left to the controller, and mButtons is not
  // changed here.
  if (index < 0 || size_t(index) >= mButtons.size())
    return;
  mController.removeTarget(
      std::static_pointer_cast<IRTargetDescription>(mButtons[size_t(index)]->tag));
}

void TargetColumn::rightClicked(iconButton* button, const QPoint& where) {
  recordButtons::showRecordMenu(mButtons, button, where, [this](int index) { removeAt(index); });
}

exportOptionsPanel* TargetColumn::showExportOptions(iconButton* button) {
  const auto target = std::dynamic_pointer_cast<IRTargetDescription>(button->tag);
  if (!target)
    return nullptr;
  exportOptionsPanel* panel = exportOptionsPanel::create(target);
  if (!panel)
    return nullptr;
  // The button stays locked while the panel is open. The QPointer makes the unlock a no-op if the
  // button was destroyed in the meantime, for example by fill.
  button->setLockButton(true);
  panel->displayScripts(IRExportOptions::exportOptions(*target));
  QPointer<iconButton> locked(button);
  DocumentController* controller = &mController;
  connect(panel, &exportOptionsPanel::exportRequested, controller, [controller, target] {
    // Once the panel has gone: the build may ask for a file first.
    QTimer::singleShot(0, controller, [controller, target] { controller->startBuild({target}); });
  });
  connect(panel, &exportOptionsPanel::closed, this, [this, locked] {
    if (locked)
      locked->setLockButton(false);
    // The options are kept with the document, outside the undo history.
    mController.markChanged();
  });
  panel->showBelow(button, button->optionsButtonRect());
  return panel;
}

void TargetColumn::resizeEvent(QResizeEvent* event) {
  buttonPanel::resizeEvent(event);
  // The build button sits 36 pixels above the bottom. The scroll area spans from below the caption
  // to 42 pixels above the bottom, clamped at zero for very short windows.
  mBuildMenu->setGeometry(13, height() - 36, 103, 24);
  mScroll->setGeometry(1, kScrollTop, width() - 2, std::max(0, height() - kScrollTop - 42));
  layout();
}

void TargetColumn::layout() {
  using recordButtons::kButtonGap;
  using recordButtons::kRecordButtonSize;
  // Buttons are centred in the column, shifted one pixel left.
  const int x = (width() - kRecordButtonSize.width()) / 2 - 1;
  const int step = kRecordButtonSize.height() + kButtonGap;
  for (size_t i = 0; i < mButtons.size(); ++i)
    mButtons[i]->move(x, kFirstButton - kScrollTop + int(i) * step);
  const int height = kFirstButton - kScrollTop + int(mButtons.size()) * step;
  // The strip is never shorter than the viewport.
  mStrip->resize(mScroll->viewport()->width(), std::max(height, mScroll->viewport()->height()));
}
