// The properties palette's loading (without undo) and its edits (one setValue each).
#include "model/IRApplicationPatcher.h"
#include "model/IRIconDescription.h"
#include "model/IRImageContainer.h"
#include "model/IRLayerFixedImage.h"
#include "model/IRLayerProperties.h"
#include "model/IRShapeLayer.h"
#include "model/IRTargetDescription.h"
#include "model/IRTextLayer.h"
#include "model/IRUserImageLayer.h"
#include "model/undoController.h"
#include "ui/PropertiesPalette.h"
#include "ui/bookmarkWell.h"
#include "ui/confirmDeletePopover.h"
#include "ui/fontMenus.h"
#include "ui/rotationField.h"
#include "ui/sliderField.h"
#include "ui/stylesSelector.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>

namespace {

// The three application IDs a patch can target. A position in this array is also the button-group
// id that loadPatch checks and that the idClicked handler turns back into an ID, so the order must
// match the ownButton mapping in loadPatch.
const char* const kPatchTargets[] = {"MACO", "Wind", "iOS"};

// Returns the position of targetID in kPatchTargets, or -1 when it matches none. With -1,
// loadPatch leaves every patch button unchecked.
int patchButtonOf(const std::string& targetID) {
  // The bound 3 is the array's length. The range check in the idClicked handler uses the same
  // bound.
  for (int i = 0; i < 3; ++i)
    if (targetID == kPatchTargets[i])
      return i;
  return -1;
}

} // namespace

// --- Loading

void PropertiesPalette::setCurrentLayer(std::shared_ptr<IRTargetLayer> layer) {
  // The gesture was built from the old layer's undo controller, so it must end before the layer
  // changes. Selecting the same layer again keeps an open drag gesture and only reloads the
  // controls.
  if (layer != mcurrentLayer)
    endGesture(); // a gesture belongs to the layer it began on
  mcurrentLayer = std::move(layer);
  updateProperties();
}

void PropertiesPalette::beginGesture() {
  // While updating is set, control changes come from loading rather than the user, so no gesture
  // is opened. With no layer there is no undo controller to group into.
  if (updating || !mcurrentLayer)
    return;
  // Assigning replaces and releases any gesture still open, so at most one exists. Stores made
  // with newGesture false before endGesture all fall into it.
  mGesture = std::make_unique<undoController::gesture>(mcurrentLayer->undo());
}

void PropertiesPalette::endGesture() {
  // Resetting the pointer closes the open gesture; with none open this does nothing.
  mGesture.reset();
}

void PropertiesPalette::updateProperties() {
  // std::exchange keeps the previous flag, so a nested call puts it back instead of clearing it
  // early. Every exit restores `was`, the early return included.
  const bool was = std::exchange(updating, true);
  if (!mcurrentLayer) {
    // With no layer the palette shows the empty page, disables itself and puts the shared controls
    // back to the first blend row and full opacity.
    kindPages->setCurrentIndex(kPageNone);
    setEnabled(false);
    layerBlendMode->setCurrentIndex(0);
    layerOpacity->setDoubleValue(1.0);
    updating = was;
    return;
  }
  setEnabled(true);
  // findData looks for the row whose item data equals the blend mode's integer. When no row
  // matches it returns -1, which leaves the combo with no selection.
  layerBlendMode->setCurrentIndex(layerBlendMode->findData(int(mcurrentLayer->blending())));
  layerOpacity->setDoubleValue(mcurrentLayer->opacity());
  // Each kind fills only its own page, after the common controls above. The static_casts in the
  // loaders rely on kind() matching the layer's concrete class.
  switch (mcurrentLayer->kind()) {
  case IRKeys::layerType::shape:
    loadShape();
    break;
  case IRKeys::layerType::userImage:
    loadUserImage();
    break;
  case IRKeys::layerType::fixedImage: {
    const auto& fixed = static_cast<IRLayerFixedImage&>(*mcurrentLayer);
    kindPages->setCurrentIndex(kPageFixedImage);
    fixedImageUseMask->setChecked(fixed.useMask());
    // The mask box can be used only when the fixed image has a mask name.
    fixedImageUseMask->setEnabled(!fixed.maskname().empty());
    break;
  }
  case IRKeys::layerType::text:
    loadText();
    break;
  case IRKeys::layerType::applicationPatch:
    loadPatch();
    break;
  default:
    kindPages->setCurrentIndex(kPageNone);
  }
  updating = was;
}

void PropertiesPalette::loadShape() {
  // Valid only because updateProperties calls this for shape layers alone.
  const auto& layer = static_cast<IRShapeLayer&>(*mcurrentLayer);
  kindPages->setCurrentIndex(kPageShape);
  backgroundSelector->setStyleID(layer.backgroundFillID());
  borderSelector->setStyleID(layer.borderFillID());
  borderThickness->setDoubleValue(layer.borderWidth());
  macSquareInset->setChecked(layer.macSquareHasInset());
  shapeInsetFill->setStyleID(layer.insetFill());
  // Only the rounded shapes have an inset.
  const bool hasInset = layer.shape() == IRKeys::shapeType::roundedRectangle ||
                        layer.shape() == IRKeys::shapeType::roundedSquare;
  // The three inset controls are loaded for every shape and only hidden for those without an
  // inset.
  macSquareInset->setVisible(hasInset);
  shapeInsetFill->setVisible(hasInset);
  shapeInsetLabel->setVisible(hasInset);
}

void PropertiesPalette::loadUserImage() {
  const auto& image = static_cast<IRUserImageLayer&>(*mcurrentLayer);
  kindPages->setCurrentIndex(kPageUserImage);
  imageScale->setDoubleValue(image.layerScale());
  imageColorize->setChecked(image.colorize());
  // Enabled here as well, because the toggled connection to imageFill fires only when the checked
  // state actually changes.
  imageFill->setEnabled(image.colorize());
  imageFill->setStyleID(image.fillID());
  // The rotation field holds whole degrees. For example, 44.5 becomes 45 and -44.5 becomes -45,
  // since lround rounds halves away from zero.
  imageRotation->setValue(int(std::lround(image.rotation())));
  updateImageWell();
}

void PropertiesPalette::loadText() {
  const auto& label = static_cast<IRTextLayer&>(*mcurrentLayer);
  kindPages->setCurrentIndex(kPageText);
  labelColor->setStyleID(label.fillColor());
  QString caption;
  if (label.isShared()) {
    // A shared label's caption is kept in sharedLabelSettings under the label's sharedID, not in
    // the layer. With no settings object, an empty Value is converted instead.
    const Value shared =
        sharedLabelSettings ? sharedLabelSettings->value(label.sharedID()) : Value();
    caption = QString::fromStdString(shared.toString(""));
  } else {
    caption = QString::fromStdString(label.caption());
  }
  // QLineEdit::setText moves the cursor to the end. Skipping equal text leaves the cursor alone
  // while the user is typing in this field.
  if (labelCaption->text() != caption)
    labelCaption->setText(caption);
  labelSize->setDoubleValue(label.layerScale());
  labelAllCaps->setChecked(label.allCaps());
  mFonts->load(QString::fromStdString(label.textFont()));
  labelRotation->setValue(int(std::lround(label.rotation())));
  increaseLegibility->setChecked(label.increaseReadability());
}

void PropertiesPalette::loadPatch() {
  const auto& patch = static_cast<IRApplicationPatcher&>(*mcurrentLayer);
  kindPages->setCurrentIndex(kPagePatch);
  appPatchScale->setDoubleValue(patch.layerScale());
  const int chosen = patchButtonOf(patch.applicationID());
  // Exclusivity is lifted while setting states because an exclusive group will not let its checked
  // button be unchecked. Without this, chosen == -1 could not clear the old choice.
  appPatcher->setExclusive(false);
  for (QAbstractButton* button : appPatcher->buttons()) {
    button->setChecked(appPatcher->id(button) == chosen);
    // Every button is enabled again first, so one disabled for an earlier patch's target does not
    // stay disabled.
    button->setEnabled(true);
  }
  appPatcher->setExclusive(true);
  // A target of an application icon cannot patch in its own picture.
  const auto target = patch.target();
  const auto icon =
      target ? std::dynamic_pointer_cast<IRIconDescription>(target->parent()) : nullptr;
  // This applies only when the target's parent is an icon description of the application kind. A
  // missing type reads as -1 and matches no kind.
  if (icon && icon->value("type").toInteger(-1) == std::int64_t(IRKeys::iconType::application)) {
    const std::int64_t own = target->value("type").toInteger(-1);
    // Maps the target's own platform to its button id in kPatchTargets order: macOS 0, Windows 1,
    // iOS 2. Any other type gives -1.
    const int ownButton = own == std::int64_t(IRKeys::targetType::macOS)     ? 0
                          : own == std::int64_t(IRKeys::targetType::windows) ? 1
                          : own == std::int64_t(IRKeys::targetType::iOS)     ? 2
                                                                             : -1;
    // QButtonGroup::button returns null for an id it does not know, such as -1, so other target
    // types leave all buttons enabled.
    if (QAbstractButton* button = appPatcher->button(ownButton))
      button->setEnabled(false);
  }
}

void PropertiesPalette::setAvailableColorStyles(const IRStyleSheet* styles) {
  // The same style sheet goes to the colour selectors of every page, whichever page is showing.
  for (stylesSelector* selector :
       {backgroundSelector, borderSelector, labelColor, shapeInsetFill, imageFill})
    selector->setAvailableStyles(styles);
}

// --- Editing

void PropertiesPalette::store(const IRLayerProperty& property, const Value& value,
                              bool newGesture) {
  // Changes caused by loading are dropped here, and so are edits with no selected layer.
  if (updating || !mcurrentLayer)
    return;
  // The gesture lives only until the end of this block. The single setValue becomes its own step,
  // closed before valueChanged is emitted.
  if (newGesture) {
    // A click or a choice from a menu is a step of its own, however soon it follows another.
    undoController::gesture step(mcurrentLayer->undo());
    mcurrentLayer->setValue(property, value);
  } else {
    // Within the drag or the typing that opened a gesture, else by the time rule.
    mcurrentLayer->setValue(property, value);
  }
  // Emitted only after a value was actually stored.
  emit valueChanged();
}

void PropertiesPalette::storeSelector(const IRLayerProperty& property, stylesSelector* selector) {
  // A style choice always opens a step of its own.
  store(property, selector->styleID(), true);
}

// Each control edits one property of the table; sliders take their ranges from it too
// (buildControls).
void PropertiesPalette::wireEdits() {
  namespace P = IRLayerProperties;
  // Sliders store with newGesture false, so every value between gestureStarted and gestureEnded
  // joins the gesture that beginGesture opened.
  const auto onSlider = [this](sliderField* field, const IRLayerProperty& property) {
    connect(field, &sliderField::valueChanged, this,
            [this, field, &property] { store(property, field->doubleValue(), false); });
    // A drag of the slider, or typing into its field, is one step of its own.
    connect(field, &sliderField::gestureStarted, this, &PropertiesPalette::beginGesture);
    connect(field, &sliderField::gestureEnded, this, &PropertiesPalette::endGesture);
  };
  const auto onBox = [this](QCheckBox* box, const IRLayerProperty& property) {
    connect(box, &QCheckBox::toggled, this,
            [this, &property](bool on) { store(property, on, true); });
  };
  const auto onSelector = [this](stylesSelector* selector, const IRLayerProperty& property) {
    connect(selector, &stylesSelector::changeStyle, this,
            [this, selector, &property] { storeSelector(property, selector); });
    connect(selector, &stylesSelector::editStyles, this, &PropertiesPalette::editStyleSheet);
  };
  const auto onRotation = [this](rotationField* field) {
    connect(field, &rotationField::valueChanged, this,
            [this, field] { store(P::rotation, double(field->value()), false); });
    connect(field, &rotationField::gestureStarted, this, &PropertiesPalette::beginGesture);
    connect(field, &rotationField::gestureEnded, this, &PropertiesPalette::endGesture);
  };

  connect(layerBlendMode, &QComboBox::activated, this, [this](int row) {
    // activated fires only for the user's own choices, not for setCurrentIndex during loading. The
    // row's item data holds the blend mode as an integer.
    store(P::blending, std::int64_t(layerBlendMode->itemData(row).toInt()), true);
  });
  onSlider(layerOpacity, P::opacity);
  onSelector(backgroundSelector, P::backgroundFillID);
  onSelector(borderSelector, P::borderFillID);
  onSlider(borderThickness, P::borderWidth);
  onBox(macSquareInset, P::hasmacSquareInset);
  onSelector(shapeInsetFill, P::macSquareInsertFill);
  onSlider(imageScale, P::scale);
  // The fill follows the box at once, even while loading.
  connect(imageColorize, &QCheckBox::toggled, imageFill, &QWidget::setEnabled);
  onBox(imageColorize, P::colorize);
  onSelector(imageFill, P::fill);
  // Both rotation fields write P::rotation; only the field on the page being shown is edited.
  onRotation(imageRotation);
  onRotation(labelRotation);
  // Typing into the label is one step, until the field is left or Return is pressed.
  connect(labelCaption, &QLineEdit::editingFinished, this, &PropertiesPalette::endGesture);
  connect(labelCaption, &QLineEdit::textEdited, this, [this](const QString& typed) {
    if (updating || !mcurrentLayer)
      return;
    // The first keystroke opens a gesture and later ones reuse it, so a run of typing is one undo
    // step.
    if (!mGesture)
      beginGesture();
    // dynamic_cast gives null for a layer that is not a text layer, which then takes the ordinary
    // caption store below.
    const auto* label = dynamic_cast<IRTextLayer*>(mcurrentLayer.get());
    if (label && label->isShared()) {
      // One text for the whole document, kept outside the undo history.
      if (sharedLabelSettings)
        sharedLabelSettings->set(label->sharedID(), typed.toStdString());
      // Both signals are emitted even when there is no settings object to write to.
      emit sharedLabelChanged();
      emit valueChanged();
      return;
    }
    store(P::caption, typed.toStdString(), false);
  });
  connect(mFonts, &fontMenus::fontChosen, this,
          [this](const QString& name) { store(P::font, name.toStdString(), true); });
  onSelector(labelColor, P::fill);
  onSlider(labelSize, P::scale);
  onBox(labelAllCaps, P::allCaps);
  onBox(increaseLegibility, P::labelIncreaseReadability);
  onBox(fixedImageUseMask, P::useMask);
  onSlider(appPatchScale, P::scale);
  connect(appPatcher, &QButtonGroup::idClicked, this, [this](int id) {
    // Ids outside 0..2 are ignored, -1 included. A valid id picks the string stored as the
    // application ID.
    if (id >= 0 && id < 3)
      store(P::appID, std::string(kPatchTargets[id]), true);
  });

  connect(imageFile, &bookmarkWell::chooseClicked, this, &PropertiesPalette::chooseImage);
  connect(imageFile, &bookmarkWell::fileDropped, this, [this](const std::filesystem::path& file) {
    // A dropped file applies only to a user image layer, and only when the setImageForLayer
    // callback is set.
    if (mcurrentLayer && mcurrentLayer->kind() == IRKeys::layerType::userImage && setImageForLayer)
      setImageForLayer(file, mcurrentLayer);
  });
  connect(imageFile, &bookmarkWell::reloadRequested, this, &PropertiesPalette::reloadImage);
  connect(imageFile, &bookmarkWell::removeRequested, this, &PropertiesPalette::confirmRemoveImage);
}

// --- The image well

void PropertiesPalette::updateImageWell() {
  const auto* image = dynamic_cast<IRUserImageLayer*>(mcurrentLayer.get());
  // imageViaID resolves the layer's image ID to its record. Without the callback, or for a
  // non-image layer, the record is null and the well is cleared.
  const auto record = image && imageViaID ? imageViaID(image->imageID()) : nullptr;
  // A record with no bundled file name also shows as an empty well.
  if (!record || record->bundleFileName().empty()) {
    imageFile->setFileName({}, false);
    return;
  }
  imageFile->setFileName(QString::fromStdString(record->name()),
                         canReload ? canReload(*record) : false);
}

void PropertiesPalette::chooseImage() {
  if (!mcurrentLayer || mcurrentLayer->kind() != IRKeys::layerType::userImage || !askImageFile)
    return;
  // The layer is copied before asking for a file, so the image goes to the layer that was current
  // when choosing began.
  const auto layer = mcurrentLayer;
  if (const auto file = askImageFile(); file && setImageForLayer)
    setImageForLayer(*file, layer);
}

void PropertiesPalette::reloadImage() {
  if (mcurrentLayer && mcurrentLayer->kind() == IRKeys::layerType::userImage && reloadImageFile)
    reloadImageFile(mcurrentLayer);
}

void PropertiesPalette::confirmRemoveImage() {
  if (!mcurrentLayer || mcurrentLayer->kind() != IRKeys::layerType::userImage)
    return;
  // Parented to the palette, so it is deleted with the palette at the latest.
  auto* popover = new confirmDeletePopover(this);
  // The layer is handed in as the popover's item. The callback gets it back as std::any and acts
  // only if it still holds a shared_ptr<IRTargetLayer>, so removal hits the layer current when the
  // popover opened.
  popover->setup(
      mcurrentLayer,
      [this](const std::any& item) {
        if (const auto* layer = std::any_cast<std::shared_ptr<IRTargetLayer>>(&item))
          deleteConfirmedHandler(*layer);
      },
      bookmarkWell::kRemove());
  // The popover is anchored to the well's rightmost 24 pixels, at the well's full height.
  popover->showBelow(imageFile, QRect(imageFile->width() - 24, 0, 24, imageFile->height()));
}

void PropertiesPalette::deleteConfirmedHandler(const std::shared_ptr<IRTargetLayer>& layer) {
  // Only a user image layer has an image to remove.
  if (!layer || layer->kind() != IRKeys::layerType::userImage)
    return;
  if (setImageForLayer)
    setImageForLayer(std::nullopt, layer);
  // The well is refreshed from mcurrentLayer, which is not necessarily the layer just changed.
  updateImageWell();
}
