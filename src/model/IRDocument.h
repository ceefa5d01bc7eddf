#pragma once

#include "base/LocalText.h"
#include "model/IRGeometry.h"
#include "model/IRKeys.h"
#include "model/undoController.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class dictionaryWrapper;
class IRFiller;
class documentPackage;
class IRIconDescription;
class IRImageContainer;
class IRTargetDescription;
class IRTargetLayer;
class IRTargetStyle;

// The state of one open design document and the model operations of its window: the icons,
// the fill table, the image table, local styles, shared label texts and the undo history.
// The editor window owns one and adds only what is user interface; the command line and the
// tests use it without any window. Rendering it is IRRenderer's (render), saving and opening
// it IRDocumentStorage's (storage).
class IRDocument {
public:
  // The choices of the editor's add-layer menu.
  enum class addLayerChoice {
    circle,
    roundedRectangle,
    windowsTile,
    roundedSquare,
    sharedBackground,
    sharedLogo,
    sharedBadge,
    sharedLabel,
    sharedFileType,
    textLabel,
    existingImage,
    newImage
  };

  IRDocument();
  ~IRDocument();
  IRDocument(const IRDocument&) = delete;
  IRDocument& operator=(const IRDocument&) = delete;

  // Populates a new document from the built-in templates.
  void newFile();

  // Makes these the document's icons; each gets the document's undo controller.
  void listIcons(std::vector<std::shared_ptr<IRIconDescription>> newIcons);
  const std::vector<std::shared_ptr<IRIconDescription>>& icons() const { return mIcons; }

  // Resolves a record path ("icon/target/layer", anything from ":" on ignored) to its
  // record; a path that names no icon is looked up in the image table. Nil when not found.
  std::shared_ptr<dictionaryWrapper> findObject(std::string_view path) const;

  // Applies one undo item: to its record when the path resolves, else re-inserts a removed
  // layer into its target; anything else is skipped.
  void perform(undoItem& item);

  // Makes the icon current and selects its first target of the same platform as before,
  // else its first target.
  void selectIcon(const std::shared_ptr<IRIconDescription>& icon);
  void selectTarget(const std::shared_ptr<IRTargetDescription>& target) { mcurrentTarget = target; }
  std::shared_ptr<IRIconDescription> currentIcon() const { return mcurrentIcon; }
  std::shared_ptr<IRTargetDescription> currentTarget() const { return mcurrentTarget; }
  // The built-in styles offered for the current target.
  const IRStyleList& availableStyles() const;

  // Switches the current target to a style as one undo step, keeping the user's version of
  // the style being left in `localStyles` and bringing back the user's version of the
  // chosen style when there is one.
  void selectStyle(const IRTargetStyle& style);
  // Forgets the user's version of the style; when it is the selected style, applies it
  // afresh (undoable).
  void resetStyle(const IRTargetStyle& style, bool isSelected);

  // Adds a layer on top of the current target, recorded for undo. `image` names the image
  // for `existingImage`. Nil without a current target (or an image for `existingImage`).
  std::shared_ptr<IRTargetLayer> addLayer(addLayerChoice choice,
                                          const std::shared_ptr<IRImageContainer>& image = nullptr);
  // Deletes a layer after the user confirmed, recorded for undo.
  void deleteConfirmedHandler(const std::shared_ptr<IRTargetLayer>& layer);
  // Moves a layer of the current target (stack indexes, 0 = bottom), recorded for undo.
  void moveLayer(std::int64_t from, std::int64_t to);

  // Removes an icon from the document, or a target from its icon, as one undo step (a
  // snapshot of the record); undo puts the record back at its place, redo removes it again.
  // When the record was current its neighbour becomes current (the previous one, or the
  // second when the first goes). False, changing nothing, for the last icon or target of its
  // list or a record that is not in the document.
  bool removeIcon(const std::shared_ptr<IRIconDescription>& icon);
  bool removeTarget(const std::shared_ptr<IRTargetDescription>& target);
  // The current icon's targets whose "include in build" box is ticked, in list order.
  std::vector<std::shared_ptr<IRTargetDescription>> targetsToBuild() const;

  // Replaces the fill table by these fills, in this order, as one undo step (undo brings the
  // previous fills back, each with its own content). Layers keep the IDs they refer to.
  void replaceStyleSheet(const std::vector<std::shared_ptr<IRFiller>>& fills);
  // The record path of the fill table's undo items.
  static constexpr const char* kStyleSheetPath = "#styleSheet";

  // Changed: the history is not at the step the document was saved at, or something kept
  // outside the history changed since. setChanged(true) records such a change; false says
  // the document was just saved or loaded (the history's present step is the saved one).
  bool isChanged() const { return mchangedOutsideHistory || !undo->atSavedState(); }
  void setChanged(bool value);

  // Called after every change of the undo stacks (0 added, 1 undone or redone).
  std::function<void(int reason)> undoChanged;

  IRStyleSheet styleSheet;
  OrderedMap<std::shared_ptr<IRImageContainer>> imageStore;
  DictionaryPtr localStyles;
  DictionaryPtr sharedLabelSettings;
  std::string backgroundName;
  const std::shared_ptr<undoController> undo;

  static constexpr const char* kDefaultBackgroundName = "backgroundGrided-paper";

  // What IRDocumentStorage keeps besides the records above.
  std::shared_ptr<documentPackage> docPkg;
  std::string temporaryDocumentID; // empty for documents with a real file
  DictionaryPtr exportBitmapSettings;
  DictionaryPtr overview = Dictionary::make();
  double editorSize = 512;

  static constexpr LocalText kUnableToSaveHere{
      "DocumentWindow.kUnableToSaveHere",
      "Unable to save the document here, please try elsewhere."};
  static constexpr LocalText kUnableToUnderstand{"DocumentWindow.kUnableToUnderstand",
                                                 "Unable to understand the data in "};
  static constexpr LocalText kNotGoingFurther{"DocumentWindow.kNotGoingFurther",
                                              "Sorry but we're not going to try any further."};
  static constexpr LocalText kNewerVersionMessage{
      "DocumentWindow.kNewerVersionMessage",
      "The document \"<name>\" was created with a newer version of \"<creator>\"."};
  static constexpr LocalText kNewerVersionExplanation{
      "DocumentWindow.kNewerVersionExplanation",
      "Version <creatorVersion> of <creator> was used to create this document, it may not be "
      "compatible with version <appVersion>. Please use the newer version to edit this document."};
  static constexpr LocalText kOpenAnyway{"DocumentWindow.kOpenAnyway", "Open Anyway"};

private:
  // Takes a removed icon or target out of its list and keeps its place for the undo that
  // puts it back; `item` then holds the record for that undo.
  void takeOut(const std::shared_ptr<dictionaryWrapper>& record, undoItem* item);
  bool putBack(undoItem& item);
  // The fill table as one dictionary (fill ID -> fill dictionary, in table order), and back.
  DictionaryPtr styleSheetSnapshot() const;
  void restoreStyleSheet(const DictionaryPtr& snapshot);

  std::vector<std::shared_ptr<IRIconDescription>> mIcons;
  std::map<std::string, std::int64_t> mremovedIndex; // record path -> index it was taken from
  std::shared_ptr<IRIconDescription> mcurrentIcon;
  std::shared_ptr<IRTargetDescription> mcurrentTarget;
  bool mchangedOutsideHistory = false;
};
