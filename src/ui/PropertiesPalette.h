#pragma once

#include "base/Value.h"
#include "model/IRKeys.h"
#include "model/undoController.h"

#include <QFrame>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class bookmarkWell;
class fontMenus;
class IRImageContainer;
class IRTargetLayer;
struct IRLayerProperty;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class rotationField;
class sliderField;
class stylesSelector;

// The properties palette: the blend mode and opacity of the current layer, and one page of
// controls per layer kind. Loading the controls records nothing; every edit is one undoable
// write of one key on the layer (setValue), announced by valueChanged. The palette never
// touches the document's files: for images it asks its host through the handlers below.
class PropertiesPalette : public QFrame {
  Q_OBJECT
public:
  explicit PropertiesPalette(QWidget* parent = nullptr);

  std::shared_ptr<IRTargetLayer> currentLayer() const { return mcurrentLayer; }
  // Shows the layer (or nothing) and reloads every control.
  void setCurrentLayer(std::shared_ptr<IRTargetLayer> layer);
  void updateProperties();
  void updateImageWell();
  // The document's fill table, given to the five fill selectors (not owned).
  void setAvailableColorStyles(const IRStyleSheet* styles);
  // The document's shared label texts (the same dictionary object as the document's).
  DictionaryPtr sharedLabelSettings;
  // The image removal's confirmation answered: takes the picture out of a user image layer.
  void deleteConfirmedHandler(const std::shared_ptr<IRTargetLayer>& layer);

  // What the palette asks its host.
  // Puts a file into a user image layer (no file: removes its picture); true on success.
  std::function<bool(const std::optional<std::filesystem::path>& file,
                     const std::shared_ptr<IRTargetLayer>& layer)>
      setImageForLayer;
  std::function<std::shared_ptr<IRImageContainer>(const std::string& imageID)> imageViaID;
  // Reloads the current image layer's picture from its source file.
  std::function<void(const std::shared_ptr<IRTargetLayer>& layer)> reloadImageFile;
  // The open panel for an image (nothing for Cancel); tests answer without a dialog.
  std::function<std::optional<std::filesystem::path>()> askImageFile;
  // Whether a reference to the image's source file exists (Reload is offered).
  std::function<bool(IRImageContainer& image)> canReload;

  enum pageIndex : int {
    kPageNone = 0,
    kPageShape = 1,
    kPageUserImage = 2,
    kPageText = 3,
    kPageFixedImage = 4,
    kPagePatch = 5
  };
  int currentPage() const;

  // Controls, named as the layer keys' editors; each edits one property of the model's
  // property table (IRLayerProperties).
  QComboBox* layerBlendMode;
  sliderField* layerOpacity;
  QStackedWidget* kindPages;
  stylesSelector* backgroundSelector;
  stylesSelector* borderSelector;
  sliderField* borderThickness;
  QCheckBox* macSquareInset;
  QLabel* shapeInsetLabel;
  stylesSelector* shapeInsetFill;
  sliderField* imageScale;
  bookmarkWell* imageFile;
  QCheckBox* imageColorize;
  stylesSelector* imageFill;
  rotationField* imageRotation;
  QLineEdit* labelCaption;
  QComboBox* labelFontFamily;
  QComboBox* labelTextFont;
  stylesSelector* labelColor;
  sliderField* labelSize;
  QCheckBox* labelAllCaps;
  rotationField* labelRotation;
  QCheckBox* increaseLegibility;
  QCheckBox* fixedImageUseMask;
  sliderField* appPatchScale;
  QButtonGroup* appPatcher;
  QTimer tickler;

  // The blend menu's rows: caption and blend mode number (-1: a separator).
  static const std::vector<std::pair<QString, int>>& blendModes();

  static QString kOpacity() { return tr("Opacity"); }
  static QString kBackground() { return tr("Fill"); }
  static QString kBorder() { return tr("Border"); }
  static QString kWidth() { return tr("Width"); }
  static QString kCaptionInset() { return tr("Inset"); }
  static QString kColor() { return tr("Color"); }
  static QString kScale() { return tr("Scale"); }
  static QString kRotation() { return tr("Rotation"); }
  static QString kLabelCue() { return tr("Label text"); }
  static QString kSize() { return tr("Size"); }
  static QString kAllCapitals() { return tr("ALL CAPS"); }
  static QString kCaptionIncreaseReadability() { return tr("Increase readability"); }
  static QString kHelpTagIncreaseReadability() {
    return tr("Attempts to improve text readability at smaller sizes");
  }
  static QString kUseMask() { return tr("Use clipping mask"); }
  static QString kChooseImage() { return tr("Choose an image for this layer"); }

signals:
  // After every edit of the layer.
  void valueChanged();
  // The shared label text changed: part of the document, but no undo step.
  void sharedLabelChanged();
  // A fill selector's "Edit colors & gradients...".
  void editStyleSheet();

private:
  void buildControls();
  QWidget* buildShapePage();
  QWidget* buildImagePage();
  QWidget* buildTextPage();
  QWidget* buildFixedImagePage();
  QWidget* buildPatchPage();
  void wireEdits();
  void loadShape();
  void loadUserImage();
  void loadText();
  void loadPatch();
  // One key written on the current layer: ignored while loading or without a layer.
  // `newGesture` starts an undo step of its own (menus, boxes); typing and dragging merge.
  void store(const IRLayerProperty& property, const Value& value, bool newGesture);
  void storeSelector(const IRLayerProperty& property, stylesSelector* selector);
  void chooseImage();
  void confirmRemoveImage();
  void reloadImage();

  // The gesture a drag or typing opened on the current layer, until it ends.
  void beginGesture();
  void endGesture();

  std::shared_ptr<IRTargetLayer> mcurrentLayer;
  std::unique_ptr<undoController::gesture> mGesture;
  fontMenus* mFonts = nullptr;
  bool updating = false;
};
