/*
 * Shows one iconButton per document icon, each placed by hand inside the panel. The controller's
 * documentShown signal rebuilds the buttons and currentIconChanged re-marks the selected one. Both
 * end in layout(), which also runs when the pointer enters or leaves. Collapsed, only the selected
 * button shows, slid to the first place, and the panel shrinks. Expanded, all buttons show and the
 * panel widens, with an animation when it is visible. Clicks, caption edits and removals go to the
 * controller or out through iconChosen, and the row itself changes only when the controller's
 * signals arrive.
 */
#include "ui/IconRow.h"

#include "model/IRIconDescription.h"
#include "render/pictureLookups.h"
#include "ui/DocumentController.h"
#include "ui/iconButton.h"
#include "ui/recordButtons.h"
#include "ui/uiPictures.h"

#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>

#include <algorithm>

namespace {

// This width is used when collapsed and also when expanded with no buttons.
constexpr int kCollapsedWidth = 137;
constexpr int kPictureSize = 52;

// A null icon gives an empty image. Otherwise the picture is rendered at 52 by 52 logical points
// times the device pixel ratio.
QImage iconPicture(const std::shared_ptr<IRIconDescription>& icon, qreal ratio) {
  return icon ? uiPictures::pictureImage(recordPicture(*icon), {kPictureSize, kPictureSize}, ratio)
              : QImage();
}

} // namespace

IconRow::IconRow(DocumentController& controller, QWidget* parent)
    : buttonPanel(QString(), parent), mController(controller) {
  header()->hide();
  // This relayouts only when the hover state actually flips, so repeated hover signals do not
  // restart the resize animation.
  connect(this, &buttonPanel::hoverChanged, this, [this](bool inside) {
    if (inside != mExpanded)
      layout(inside);
  });
  connect(&controller, &DocumentController::documentShown, this, &IconRow::fill);
  connect(&controller, &DocumentController::currentIconChanged, this, &IconRow::showSelection);
}

// The buttons are children: they go with the widget, without the hiding and signals that
// taking them away one by one would cause.
IconRow::~IconRow() = default;

void IconRow::fill() {
  using recordButtons::kRecordButtonSize;
  recordButtons::clear(mButtons);
  // The ratio is read once, so all pictures in one fill match the screen the row is on.
  const qreal ratio = devicePixelRatioF();
  for (const auto& icon : mController.document().icons()) {
    iconButton* button = recordButtons::make(this, kRecordButtonSize, 80);
    button->tag = icon;
    button->setCaption(QString::fromStdString(icon->name()));
    button->setIcon(iconPicture(icon, ratio));
    button->setSelected(icon == mController.currentIcon());
    // A click on the already selected button emits nothing. The highlight moves only after the
    // controller reports a new current icon.
    connect(button, &iconButton::clicked, this, [this, button] {
      if (!button->selected())
        emit iconChosen(std::static_pointer_cast<IRIconDescription>(button->tag));
    });
    connect(button, &iconButton::captionChanged, this,
            [this, button](const QString& text) { mController.renameRecord(button->tag, text); });
    connect(button, &iconButton::rightClick, this,
            [this, button](const QPoint& at) { rightClicked(button, at); });
    mButtons.push_back(button);
  }
  // Laying out with the current state keeps an expanded row expanded after a refill.
  layout(mExpanded);
}

void IconRow::showSelection() {
  for (iconButton* button : mButtons)
    button->setSelected(button->tag == mController.currentIcon());
  layout(mExpanded);
}

void IconRow::refreshPictures() {
  // This re-renders the pictures at the present ratio without rebuilding the buttons or changing
  // the layout.
  const qreal ratio = devicePixelRatioF();
  for (iconButton* button : mButtons)
    button->setIcon(iconPicture(std::static_pointer_cast<IRIconDescription>(button->tag), ratio));
}

void IconRow::removeAt(int index) {
  // An index outside the buttons is ignored. An index counts buttons in their order as of the last
  // fill.
  if (index < 0 || size_t(index) >= mButtons.size())
    return;
  mController.removeIcon(std::static_pointer_cast<IRIconDescription>(mButtons[size_t(index)]->tag));
}

void IconRow::rightClicked(iconButton* button, const QPoint& where) {
  recordButtons::showRecordMenu(mButtons, button, where, [this](int index) { removeAt(index); });
}

void IconRow::layout(bool expanded) {
  using recordButtons::kButtonGap;
  using recordButtons::kRecordButtonSize;
  mExpanded = expanded;
  // Example: for buttons 80 wide with a gap of 10, first = (128 − 80) / 2 + 9 = 33 and step = 90.
  const int first = (128 - kRecordButtonSize.width()) / 2 + 9;
  const int step = kRecordButtonSize.width() + kButtonGap;
  // With no selected button, index 0 is used. If several are selected, the last one wins.
  int selected = 0;
  for (size_t i = 0; i < mButtons.size(); ++i)
    if (mButtons[i]->selected())
      selected = int(i);
  // Collapsed, the row slides left so that the selected icon sits at the first place.
  const int shift = expanded ? 0 : selected * step;
  for (size_t i = 0; i < mButtons.size(); ++i) {
    mButtons[i]->move(first + int(i) * step - shift, 32);
    // Collapsed, only the selected icon shows: no edge of a neighbour peeks in.
    mButtons[i]->setVisible(expanded || int(i) == selected);
  }
  const int expandedWidth =
      mButtons.empty() ? kCollapsedWidth : first + int(mButtons.size()) * step - kButtonGap + 8;
  const QRect goal(-10, -1, expanded ? expandedWidth : kCollapsedWidth, 121);
  setCornerRadius(expanded ? 8 : 0);
  // A hidden row jumps straight to its goal, so it appears in place when shown. Each animation is
  // parented to the row and deletes itself when it stops.
  if (geometry() != goal && isVisible()) {
    auto* animation = new QPropertyAnimation(this, "geometry", this);
    animation->setDuration(150);
    animation->setEndValue(goal);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
  } else {
    setGeometry(goal);
  }
  // Raising keeps the widened row drawn over its sibling widgets.
  raise();
}
