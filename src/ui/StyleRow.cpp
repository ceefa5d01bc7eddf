/*
 * Keeps a sideways-scrolling row of buttons, one per style the document offers for the
 * controller's current target. fill rebuilds the row when the shown document, icon or target
 * changes, fillTableChanged re-renders every picture, and styleChanged moves the selection. Each
 * button's tag holds its style, which a click sends out through styleChosen and "Reset style"
 * hands to the controller. The selected button renders the target itself for the editor; every
 * other button previews its style with the local version stored under the style's ID.
 */
#include "ui/StyleRow.h"

#include "model/IRDocument.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetStyle.h"
#include "ui/DocumentController.h"
#include "ui/DocumentOps.h"
#include "ui/iconButton.h"
#include "ui/recordButtons.h"

#include <QMenu>
#include <QScrollArea>

StyleRow::StyleRow(DocumentController& controller, QWidget* parent)
    : buttonPanel(tr("Style"), parent), mController(controller) {
  // mStrip is the scroll area's widget and the buttons are its children, so the size layout gives
  // mStrip sets the scroll range.
  mScroll = thinScrollArea(this, Qt::Horizontal);
  mStrip = new QWidget;
  mStrip->setAttribute(Qt::WA_TranslucentBackground);
  mScroll->setWidget(mStrip);

  connect(&controller, &DocumentController::documentShown, this, &StyleRow::fill);
  connect(&controller, &DocumentController::currentIconChanged, this, &StyleRow::fill);
  connect(&controller, &DocumentController::currentTargetChanged, this, &StyleRow::fill);
  connect(&controller, &DocumentController::fillTableChanged, this, &StyleRow::updatePictures);
  connect(&controller, &DocumentController::styleChanged, this, [this] {
    const auto target = mController.currentTarget();
    const std::string selected = target ? target->lastSelectedStyleID() : std::string();
    // The old selection is found before the new one is set, so a switch can be told apart from a
    // change in place.
    iconButton* previous = nullptr;
    for (iconButton* button : mButtons)
      if (button->selected())
        previous = button;
    for (iconButton* button : mButtons)
      button->setSelected(button->tag->ID() == selected);
    // If the same style stays selected, or none was selected, its contents changed rather than the
    // choice, so every picture is redrawn.
    if (previous && previous->tag->ID() != selected) {
      // A switch: the look being left is kept as the user's version; the chosen button shows
      // the target after the next burst of edits.
      showPicture(previous);
      updateSelectedPicture();
    } else {
      updatePictures(); // reset or pasted: any button may look different now
    }
  });
}

// The buttons are children: they go with the widget, without the hiding and signals that
// taking them away one by one would cause.
StyleRow::~StyleRow() = default;

void StyleRow::fill() {
  // The previous target's buttons go first; with no target the row stays empty.
  recordButtons::clear(mButtons);
  const auto target = mController.currentTarget();
  if (!target)
    return;
  const std::string selectedID = target->lastSelectedStyleID();
  for (const auto& style : mController.document().availableStyles()) {
    iconButton* button = recordButtons::make(mStrip, recordButtons::kStyleButtonSize, 48);
    button->tag = style;
    button->setRenamable(false);
    button->setCaption(QString::fromStdString(style->name()));
    button->setSelected(style->ID() == selectedID);
    connect(button, &iconButton::clicked, this, [this, button] {
      // Clicking the style that is already selected does nothing.
      if (!button->selected())
        emit styleChosen(std::static_pointer_cast<IRTargetStyle>(button->tag));
    });
    connect(button, &iconButton::rightClick, this, [this, button](const QPoint& where) {
      QMenu menu(this);
      QAction* reset = menu.addAction(tr("Reset style"));
      // exec blocks until the menu closes; the reset runs only when that action was picked.
      if (menu.exec(where) == reset)
        resetStyle(button);
    });
    mButtons.push_back(button);
  }
  layout();
  updatePictures();
}

void StyleRow::resetStyle(iconButton* button) {
  mController.resetStyle(std::static_pointer_cast<IRTargetStyle>(button->tag));
}

void StyleRow::removeAt(int index) {
  recordButtons::remove(mButtons, index);
  layout();
}

void StyleRow::showPicture(iconButton* button) {
  const auto target = mController.currentTarget();
  if (!target)
    return;
  // Pictures are rendered square at the button's icon size, scaled by devicePixelRatioF for
  // high-density screens.
  const QSize points(button->iconSize(), button->iconSize());
  const IRDocument& document = mController.document();
  if (button->selected()) {
    button->setIcon(DocumentOps::renderTarget(document, target, IRKeys::renderingMode::editor,
                                              points, devicePixelRatioF(), 144));
    return;
  }
  // A non-dictionary entry, or no entry at all, renders the style without a user version.
  const Value local = document.localStyles->value(button->tag->ID());
  button->setIcon(DocumentOps::renderStyle(
      document, *target, *std::static_pointer_cast<IRTargetStyle>(button->tag),
      local.isDictionary() ? local.asDictionary() : nullptr, points, devicePixelRatioF()));
}

void StyleRow::updatePictures() {
  for (iconButton* button : mButtons)
    showPicture(button);
}

void StyleRow::updateSelectedPicture() {
  for (iconButton* button : mButtons)
    if (button->selected())
      showPicture(button);
}

void StyleRow::resizeEvent(QResizeEvent* event) {
  buttonPanel::resizeEvent(event);
  // The scroll area sits below the 26-pixel caption, inset one pixel at each side.
  mScroll->setGeometry(1, 26, width() - 2, 104);
  layout();
}

void StyleRow::layout() {
  using recordButtons::kButtonGap;
  using recordButtons::kStyleButtonSize;
  // Each button takes its width plus the gap. With three buttons the strip is 11 + 3 * step +
  // kButtonGap wide.
  const int step = kStyleButtonSize.width() + kButtonGap;
  for (size_t i = 0; i < mButtons.size(); ++i)
    mButtons[i]->move(11 + int(i) * step, 4);
  const int width = mButtons.empty() ? 0 : 11 + int(mButtons.size()) * step + kButtonGap;
  // The strip is never narrower than the viewport. Its height leaves 4 pixels above and below the
  // buttons.
  mStrip->resize(std::max(width, mScroll->viewport()->width()), kStyleButtonSize.height() + 8);
}
