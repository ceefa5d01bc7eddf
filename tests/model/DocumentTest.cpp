/*
 * Checks IRDocument from a freshly made file: the copied template icons, lookup of records by
 * path, adding and removing layers, icons and targets, switching and resetting styles, and
 * replacing the fill table, each traced through undo and redo. The NewDocument fixture calls
 * newFile and then points the undo manager's clock at its own `now` field, so a test can move time
 * on between edits. The ID helpers join layer, icon or target IDs with commas, so one string
 * comparison checks both count and order. After each edit, later assertions read the document
 * again through currentTarget, currentIcon or findObject.
 */
#include "ModelFixtures.h"

#include "model/IRFiller.h"
#include "model/IRImageContainer.h"
#include "model/IRShapeLayer.h"
#include "model/IRTargetStyle.h"
#include "model/IRTextLayer.h"

#include <gtest/gtest.h>

namespace {

// Joins the IDs of allLayers bottom to top with commas and no trailing comma; an empty target
// gives "". For example, layers "sharedLogo" and "shape" give "sharedLogo,shape".
std::string layerIDs(IRTargetDescription& target) {
  std::string out;
  for (const auto& layer : target.allLayers())
    out += (out.empty() ? "" : ",") + layer->ID();
  return out;
}

// Each test gets its own document, so edits and undo history never leak between tests.
struct NewDocument : ::testing::Test {
  IRDocument document;
  // The undo clock the document sees; it starts at 5000 and moves only when a test adds to it.
  double now = 5000;
  void SetUp() override {
    document.newFile();
    // The lambda captures `this`, so every tick reads the current `now` rather than a copy taken
    // here.
    document.undo->ticks = [this] { return now; };
  }
  // Asked again on each call, so it follows selectTarget, selectIcon and removals.
  std::shared_ptr<IRTargetDescription> target() { return document.currentTarget(); }
};

// Each copied icon gets a fresh upper-case UUID but shares the document's undo manager, and a
// macOS target keeps the fixed ID "MACO" in every icon.
TEST_F(NewDocument, HoldsCopiesOfTheSixTemplateIcons) {
  std::vector<std::string> names;
  for (const auto& icon : document.icons()) {
    names.push_back(icon->name());
    EXPECT_TRUE(isUpperCaseUUID(icon->ID())) << icon->ID();
    EXPECT_EQ(icon->undo(), document.undo);
    for (const auto& t : icon->allTargets()) {
      if (t->type() == IRKeys::targetType::macOS) {
        EXPECT_EQ(t->ID(), "MACO");
      }
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"My App", "Folder", "Disk", "Document", "Web icon",
                                             "Custom"}));
  EXPECT_EQ(document.currentIcon(), document.icons().front());
  EXPECT_EQ(target()->ID(), "MACO");
  EXPECT_EQ(target()->lastSelectedStyleID(), "macCustom");
  ASSERT_EQ(target()->layerCount(), 1u);
  EXPECT_EQ(target()->layer(0)->ID(), "sharedLogo");
  EXPECT_EQ(document.sharedLabelSettings->value("sharedLabel"), Value("Untitled"));
  EXPECT_EQ(document.sharedLabelSettings->value("sharedFileType"), Value("file"));
  // Only the keys are compared, because the fills are the document's own copies of the defaults.
  EXPECT_EQ(document.styleSheet.keys(), IRKeys::defaultStyleSheet().keys());
  EXPECT_EQ(document.backgroundName, "backgroundGrided-paper");
  // Building the new file must leave nothing on the undo stack.
  EXPECT_FALSE(document.undo->undoAvailable());
}

// Changes a layer value, the layer list and a fill, then checks that the template icon, the
// default fill table and a second new document are unchanged; this can hold only if newFile copies
// the dictionaries instead of sharing them.
TEST_F(NewDocument, EditsNeverReachTheTemplatesOrAnotherDocument) {
  IRDocument other;
  other.newFile();
  target()->layer(0)->setValue("scale", 0.3);
  target()->removeLayer(*target()->layer(0));
  document.styleSheet.find("solidBlue")->get()->setPrimaryColor(RGBAColor{1, 0, 0, 1});

  // The first target of the first template icon, which the current target was copied from.
  const auto templateTarget = IRKeys::baseIcons().front()->target(0);
  ASSERT_EQ(templateTarget->layerCount(), 1u);
  EXPECT_FALSE(templateTarget->layer(0)->dictionaryValue()->hasKey("scale"));
  EXPECT_EQ(other.currentTarget()->layerCount(), 1u);
  EXPECT_EQ(IRKeys::defaultStyleSheet().find("solidBlue")->get()->value("primaryColor"),
            Value(colorToText(RGBAColor::fromBytes(0, 128, 255))));
  EXPECT_EQ(other.styleSheet.find("solidBlue")->get()->primaryColor(),
            RGBAColor::fromBytes(0, 128, 255));
}

// Paths are an icon ID, then "/target", then "/layer"; anything from ':' on is dropped; a bare ID
// that is no icon's is looked up in the image store; any segment that does not resolve, and the
// empty string, give nullptr.
TEST_F(NewDocument, FindObjectResolvesRecordPaths) {
  const auto icon = document.icons()[1]; // folder
  const std::string iconID = icon->ID();
  const auto win = icon->targetViaID("Wind");
  // Registered under the same ID as the logo layer, to show that a path without an icon prefix
  // reaches the image store and not the layer.
  auto image = std::make_shared<IRImageContainer>(Dictionary::make({{"ID", "sharedLogo"}}), false);
  document.imageStore.set("sharedLogo", image);

  EXPECT_EQ(document.findObject(iconID), icon);
  EXPECT_EQ(document.findObject(iconID + "/Wind"), win);
  EXPECT_EQ(document.findObject(iconID + "/Wind/background"), win->layer(0))
      << "the lowest of the two layers called background";
  EXPECT_EQ(document.findObject(iconID + "/Wind:name"), win) << "everything from ':' is ignored";
  EXPECT_EQ(document.findObject(win->layer(1)->path()), win->layer(1));
  EXPECT_EQ(document.findObject("sharedLogo"), image);
  EXPECT_EQ(document.findObject("sharedLogo:bundleFileName"), image);
  EXPECT_EQ(document.findObject(iconID + "/iOS"), nullptr);
  EXPECT_EQ(document.findObject(iconID + "/Wind/nope"), nullptr);
  EXPECT_EQ(document.findObject("nothing"), nullptr);
  EXPECT_EQ(document.findObject(""), nullptr);
}

// The border-width edit and the addition undo as two separate steps even though the clock is not
// moved between them; redo brings the layer back at index 1 with its content but without the later
// edit.
TEST_F(NewDocument, AddingALayerUndoesAndRedoesAtTheSameIndex) {
  const auto circle = document.addLayer(IRDocument::addLayerChoice::circle);
  ASSERT_NE(circle, nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<IRShapeLayer>(circle), nullptr);
  EXPECT_EQ(layerIDs(*target()), "sharedLogo,shape");
  circle->setValue("borderWidth", 0.1);
  document.undo->performUndo(); // the border width
  document.undo->performUndo(); // the addition
  EXPECT_EQ(layerIDs(*target()), "sharedLogo");
  document.undo->performRedo();
  EXPECT_EQ(layerIDs(*target()), "sharedLogo,shape");
  // The re-added layer still has the shape value 0 that the circle choice wrote.
  EXPECT_EQ(target()->layer(1)->value("shape"), Value(0));
  EXPECT_FALSE(target()->layer(1)->dictionaryValue()->hasKey("borderWidth"));
  document.undo->performRedo();
  EXPECT_EQ(target()->layer(1)->value("borderWidth"), Value(0.1));
  document.undo->performUndo();
  document.undo->performUndo();
  EXPECT_EQ(layerIDs(*target()), "sharedLogo");
}

// The three layers are sharedLogo, the circle and the text label; the deleted circle must come
// back between the other two, not on top.
TEST_F(NewDocument, DeletingTheMiddleLayerUndoRedoUndoPutsItBackAtIndexOne) {
  document.addLayer(IRDocument::addLayerChoice::circle);
  const auto label = document.addLayer(IRDocument::addLayerChoice::textLabel);
  ASSERT_EQ(target()->layerCount(), 3u);
  const auto middle = target()->layer(1);
  const std::string before = layerIDs(*target());

  // Removes the layer as an undoable step; the test expects the other two layers to keep their
  // order.
  document.deleteConfirmedHandler(middle);
  EXPECT_EQ(layerIDs(*target()), "sharedLogo," + label->ID());
  document.undo->performUndo();
  EXPECT_EQ(layerIDs(*target()), before);
  document.undo->performRedo();
  EXPECT_EQ(target()->layerCount(), 2u);
  document.undo->performUndo();
  EXPECT_EQ(layerIDs(*target()), before);
  // Index 1 holds the circle again, with its shape value 0.
  EXPECT_EQ(target()->layer(1)->value("shape"), Value(0));
}

// Starting from the single sharedLogo layer, each choice appends one layer, so the cases occupy
// indices 1 to 11 in table order. sharedLogo is added a second time even though the target already
// has a layer with that ID.
TEST_F(NewDocument, TheAddLayerMenuCreatesTheListedLayers) {
  auto image = std::make_shared<IRImageContainer>(
      Dictionary::make({{"ID", "IMG"}, {"name", "logo.png"}}), false);
  struct Case {
    IRDocument::addLayerChoice choice;
    const char* id; // nullptr: a new UUID
    // The stored "type" number: the shape choices expect 2, the image choices 3 and the text
    // choices 4.
    long long type;
    const char* name;
  };
  using C = IRDocument::addLayerChoice;
  for (const Case& c :
       {Case{C::roundedRectangle, "shape", 2, "Square background"},
        Case{C::windowsTile, "shape", 2, "Square background"},
        Case{C::roundedSquare, "shape", 2, "Rounded square background"},
        Case{C::sharedBackground, "sharedBackground", 3, "Shared background"},
        Case{C::sharedLogo, "sharedLogo", 3, "Shared logo"},
        Case{C::sharedBadge, "sharedBadge", 3, "Shared badge"},
        Case{C::sharedLabel, "sharedLabel", 4, "Shared label"},
        Case{C::sharedFileType, "sharedFileType", 4, "Shared filetype label"},
        Case{C::textLabel, nullptr, 4, "Untitled"}, Case{C::existingImage, nullptr, 3, "logo.png"},
        Case{C::newImage, nullptr, 3, "Untitled"}}) {
    // The same image is passed for every choice; the existingImage case takes its ID and name from
    // it.
    const auto layer = document.addLayer(c.choice, image);
    ASSERT_NE(layer, nullptr);
    // Converted to a signed type before subtracting 1, so the index is passed as std::int64_t.
    EXPECT_EQ(target()->layer(std::int64_t(target()->layerCount()) - 1), layer) << "on top";
    if (c.id) {
      EXPECT_EQ(layer->ID(), c.id);
    } else {
      EXPECT_TRUE(isUpperCaseUUID(layer->ID()));
    }
    EXPECT_EQ(layer->value("type"), Value(c.type)) << c.name;
    EXPECT_EQ(layer->name(), c.name);
  }
  // Index 2 is the windowsTile case, the second one appended after the starting layer; it is
  // expected to be a rectangle.
  const auto windowsTile = std::dynamic_pointer_cast<IRShapeLayer>(target()->layer(2));
  EXPECT_EQ(windowsTile->shape(), IRKeys::shapeType::rectangle);
  // Index 10 is existingImage and refers to "IMG"; index 11 is newImage, which gets a newly
  // generated image ID.
  EXPECT_EQ(target()->layer(10)->value("imageID"), Value("IMG"));
  EXPECT_TRUE(isUpperCaseUUID(target()->layer(11)->value("imageID").asString()));
  const auto text = std::dynamic_pointer_cast<IRTextLayer>(target()->layer(9));
  EXPECT_EQ(text->caption(), "Untitled");
  EXPECT_EQ(text->fillColor(), "docLabelColor");
  // Without an image, existingImage adds nothing and returns nullptr.
  EXPECT_EQ(document.addLayer(C::existingImage, nullptr), nullptr);
}

// Each style keeps the user's own version of its layers in localStyles. Leaving a style stores the
// current layers there, and selecting it again brings them back. The whole switch is one undo
// step.
TEST_F(NewDocument, StyleSwitchIsOneUndoStepAndKeepsLocalEdits) {
  const IRStyleList& styles = document.availableStyles();
  const auto& circle = *styles[1];            // macCircle
  target()->layer(0)->setValue("scale", 0.7); // user's edit under macCustom

  document.selectStyle(circle);
  EXPECT_EQ(target()->lastSelectedStyleID(), "macCircle");
  EXPECT_EQ(layerIDs(*target()), "shape,sharedLogo");
  // Recorded so the next undo can be shown to remove exactly one step.
  const size_t stepsAfterSwitch = document.undo->undoSteps().size();

  document.undo->performUndo();
  EXPECT_EQ(target()->lastSelectedStyleID(), "macCustom");
  EXPECT_EQ(layerIDs(*target()), "sharedLogo");
  EXPECT_EQ(target()->layer(0)->value("scale"), Value(0.7));
  EXPECT_EQ(document.undo->undoSteps().size(), stepsAfterSwitch - 1) << "one step";

  document.undo->performRedo();
  EXPECT_EQ(target()->lastSelectedStyleID(), "macCircle");
  // Moves the clock on between the redo and the next edit.
  now += 1000;
  target()->layer(0)->setValue("borderWidth", 0.2); // user's edit under macCircle

  document.selectStyle(*styles[0]); // back to macCustom: the user's version returns
  EXPECT_EQ(layerIDs(*target()), "sharedLogo");
  EXPECT_EQ(target()->layer(0)->value("scale"), Value(0.7));
  document.selectStyle(circle);
  EXPECT_EQ(target()->layer(0)->value("borderWidth"), Value(0.2));

  // The stored local style and the target never share dictionaries.
  const DictionaryPtr local = document.localStyles->value("macCircle").asDictionary();
  // Compared by pointer: the stored layer must be a separate dictionary, so later edits to the
  // target cannot change the saved version.
  EXPECT_NE(local->value("layers").asArray()->front(), target()->layer(0)->dictionaryValue());
  // Fails only if the built-in macCircle style itself holds borderWidth 0.2.
  EXPECT_FALSE(styles[1]->layers()[0]->dictionaryValue()->hasKey("borderWidth") &&
               styles[1]->layers()[0]->value("borderWidth") == Value(0.2))
      << "the built-in style is untouched";
}

// Resetting a style that is not selected only drops its localStyles entry, so selecting it again
// shows the built-in borderWidth 0.08. Resetting the selected style applies the built-in layers at
// once, and this can be undone back to the user's 0.5.
TEST_F(NewDocument, ResetStyleForgetsTheUsersVersion) {
  const IRStyleList& styles = document.availableStyles();
  document.selectStyle(*styles[1]);
  target()->layer(0)->setValue("borderWidth", 0.3);
  document.selectStyle(*styles[0]);
  ASSERT_TRUE(document.localStyles->hasKey("macCircle"));

  document.resetStyle(*styles[1], false);
  EXPECT_FALSE(document.localStyles->hasKey("macCircle"));
  document.selectStyle(*styles[1]);
  EXPECT_EQ(target()->layer(0)->value("borderWidth"), Value(0.08));

  target()->layer(0)->setValue("borderWidth", 0.5);
  // Switching away and back saves the 0.5 edit into localStyles before the reset.
  document.selectStyle(*styles[0]);
  document.selectStyle(*styles[1]);
  document.resetStyle(*styles[1], true); // the selected style: applied afresh, undoable
  EXPECT_EQ(target()->layer(0)->value("borderWidth"), Value(0.08));
  document.undo->performUndo();
  EXPECT_EQ(target()->layer(0)->value("borderWidth"), Value(0.5));
}

// selectIcon keeps the platform of the current target: Wind on the app icon leads to Wind on the
// folder. The document icon has no iOS target, so the test expects the selection to fall back to
// MACO. The style list follows the target: 2 styles for that macOS target, 4 for the folder's
// Windows target.
TEST_F(NewDocument, SelectingAnIconKeepsThePlatform) {
  document.selectTarget(document.icons()[0]->targetViaID("Wind"));
  document.selectIcon(document.icons()[1]);
  EXPECT_EQ(target()->ID(), "Wind");
  document.selectTarget(document.icons()[0]->targetViaID("iOS"));
  document.selectIcon(document.icons()[3]); // the document icon has no iOS target
  EXPECT_EQ(target()->ID(), "MACO");
  EXPECT_EQ(document.availableStyles().size(), 2u);
  document.selectIcon(document.icons()[1]);
  document.selectTarget(document.icons()[1]->targetViaID("Wind"));
  ASSERT_EQ(document.availableStyles().size(), 4u);
  EXPECT_EQ(document.availableStyles().front()->ID(), "win10Folder");
}

// Both file-type labels of the document icon read their text from the shared settings, so one
// write changes what every target shows.
TEST_F(NewDocument, SharedLabelTextIsOneTextForEveryTarget) {
  document.selectIcon(document.icons()[3]);
  std::vector<std::shared_ptr<IRTextLayer>> labels;
  for (const auto& t : document.currentIcon()->allTargets())
    if (auto label = std::dynamic_pointer_cast<IRTextLayer>(t->layerViaID("sharedFileType")))
      labels.push_back(label);
  ASSERT_EQ(labels.size(), 2u);
  document.sharedLabelSettings->set("sharedFileType", "pdf");
  for (const auto& label : labels)
    EXPECT_EQ(label->displayText(*document.sharedLabelSettings), "pdf");
}

// The record kind comes from how many path segments there are: icon path, two segments for Target,
// three for layer. The key picks the wording: "LSID" reads as style, "scale" as size, and
// "#layerDimensions" gives the whole caption "Move Layer".
TEST_F(NewDocument, UndoCaptionsNameTheRecordKindAndProperty) {
  const auto icon = document.icons()[0];
  const auto layer = target()->layer(0);
  const auto caption = [this](const std::string& path, const std::string& key) {
    return document.undo->caption(undoItem{path, key, Value()});
  };
  EXPECT_EQ(caption(icon->path(), "name"), "Change Icon name");
  EXPECT_EQ(caption(target()->path(), "LSID"), "Change Target style");
  EXPECT_EQ(caption(layer->path(), "scale"), "Change layer size");
  EXPECT_EQ(caption(layer->path(), "#layerDimensions"), "Move Layer");
  // The kind comes from the path: a record that is gone is still named.
  EXPECT_EQ(caption("missing/path", "opacity"), "Change Target opacity");
  EXPECT_EQ(caption("missing/path/layer", "opacity"), "Change layer opacity");
}

// Both items point at records that do not exist; the undo still moves the step to the redo stack
// instead of leaving it stuck.
TEST_F(NewDocument, UnresolvableItemsAreSkippedAndTheStepStillMoves) {
  document.undo->addUndo({undoItem{"gone/MACO", "name", Value("x")},
                          undoItem{"gone/MACO/layer", "#DictionarySnapshot", Value()}});
  document.undo->performUndo();
  EXPECT_TRUE(document.undo->redoAvailable());
  EXPECT_FALSE(document.undo->undoAvailable());
}

// Same comma-joined form as layerIDs, over the document's icons.
std::string iconIDs(const IRDocument& document) {
  std::string out;
  for (const auto& icon : document.icons())
    out += (out.empty() ? "" : ",") + icon->ID();
  return out;
}

// Same comma-joined form, over one icon's targets.
std::string targetIDs(IRIconDescription& icon) {
  std::string out;
  for (const auto& target : icon.allTargets())
    out += (out.empty() ? "" : ",") + target->ID();
  return out;
}

// Removal promises undo: the record comes back under its parent at its place, with its
// content, and redo takes it out again; the selection never points at a removed record.
TEST_F(NewDocument, RemovedIconComesBackAtItsPlaceOnUndoAndGoesAgainOnRedo) {
  // The IDs in order, so the restored icon can be shown to be back at index 1.
  const std::string before = iconIDs(document);
  const auto folder = document.icons()[1];
  folder->setValue("name", "Renamed folder");
  // The clock moves on before the removal; the last undo in this test reverts the rename as a step
  // of its own.
  now += 1000;
  document.selectIcon(folder);

  ASSERT_TRUE(document.removeIcon(folder));
  EXPECT_EQ(document.icons().size(), 5u);
  // The removed folder was at index 1, so the selection moves to the icon at index 0.
  EXPECT_EQ(document.currentIcon(), document.icons()[0]); // the previous neighbour
  EXPECT_EQ(document.findObject(folder->path()), nullptr);

  document.undo->performUndo();
  EXPECT_EQ(iconIDs(document), before);
  // The icon back at index 1 keeps the rename, its targets and the shared undo manager. A caption
  // can be built for its path again.
  const auto back = document.icons()[1];
  EXPECT_EQ(back->name(), "Renamed folder");
  EXPECT_EQ(back->targetCount(), folder->targetCount());
  EXPECT_EQ(back->undo(), document.undo);
  EXPECT_EQ(document.undo->caption(undoItem{back->path(), "name", Value()}), "Change Icon name");

  document.undo->performRedo();
  EXPECT_EQ(document.icons().size(), 5u);
  document.undo->performUndo();
  EXPECT_EQ(iconIDs(document), before);
  // Applies to the restored record, so the rename's undo item reaches it through its path and not
  // through the removed object.
  document.undo->performUndo(); // the rename, on the record that came back
  EXPECT_NE(document.icons()[1]->name(), "Renamed folder");
}

// Removing the selected first target makes the second current; undo puts the first target back at
// index 0 with its layers and its icon as parent.
TEST_F(NewDocument, RemovedTargetComesBackUnderItsIconAtItsPlace) {
  const auto icon = document.icons()[0];
  ASSERT_GE(icon->targetCount(), 3u);
  const std::string before = targetIDs(*icon);
  const auto first = icon->target(0);
  const auto second = icon->target(1);
  const std::string layersOfFirst = layerIDs(*first);
  document.selectTarget(first);

  ASSERT_TRUE(document.removeTarget(first));
  EXPECT_EQ(document.currentTarget(), second); // the first goes: the second is current
  // The expected IDs are the original list without the first ID and its comma.
  EXPECT_EQ(targetIDs(*icon), before.substr(before.find(',') + 1));

  document.undo->performUndo();
  EXPECT_EQ(targetIDs(*icon), before);
  EXPECT_EQ(layerIDs(*icon->target(0)), layersOfFirst);
  EXPECT_EQ(icon->target(0)->parent(), icon);
  document.undo->performRedo();
  EXPECT_EQ(targetIDs(*icon), before.substr(before.find(',') + 1));
  document.undo->performUndo();
  EXPECT_EQ(targetIDs(*icon), before);
}

// Removal of the only icon or target fails and records no undo step. A document also refuses to
// remove an icon that belongs to another document.
TEST_F(NewDocument, TheLastIconOrTargetCannotBeRemoved) {
  StackFixture single(1);
  EXPECT_FALSE(single.document.removeIcon(single.icon));
  EXPECT_FALSE(single.document.removeTarget(single.target));
  EXPECT_FALSE(single.undo->undoAvailable());
  EXPECT_FALSE(document.removeIcon(single.icon)); // not in this document
  EXPECT_FALSE(document.undo->undoAvailable());
}

// A target is built unless its includeInBuild has been set to false. The result keeps the icon's
// target order, and writing the flag marks the document as changed.
TEST_F(NewDocument, TargetsToBuildAreTheTickedTargetsOfTheCurrentIconInOrder) {
  const auto icon = document.currentIcon();
  ASSERT_GE(icon->targetCount(), 3u);
  EXPECT_EQ(document.targetsToBuild().size(), icon->targetCount()); // ticked by default
  icon->target(1)->setValue("includeInBuild", false);
  const auto chosen = document.targetsToBuild();
  ASSERT_EQ(chosen.size(), icon->targetCount() - 1);
  EXPECT_EQ(chosen[0], icon->target(0));
  EXPECT_EQ(chosen[1], icon->target(2));
  EXPECT_TRUE(document.isChanged());
}

} // namespace

namespace {

// Each fill's ID, name and colours in table order.
std::string tableText(const IRStyleSheet& table) {
  std::string out;
  for (const auto& [id, fill] : table)
    out += id + "=" + fill->name() + "/" + fill->value("primaryColor").toString("") + ";";
  return out;
}

} // namespace

// The replacement puts the new fill first and keeps only the edited copy of the first fill. It
// must be a single undo step with its own caption, undo must restore the old table text exactly,
// and redo must bring back the two-fill table.
TEST_F(NewDocument, ReplacingTheFillTableIsOneStepThatUndoesExactly) {
  const std::string before = tableText(document.styleSheet);
  ASSERT_GE(document.styleSheet.size(), 2u);
  const auto first = document.styleSheet.begin()->second;
  // The new table: the first fill edited (a copy, as the editor makes), one new, the rest gone.
  auto edited = std::make_shared<IRFiller>(IRKeys::clone(first->dictionaryValue()), false);
  edited->setName("Edited");
  auto added =
      std::make_shared<IRFiller>("Added", "NEW-ID", IRKeys::fillType::solid, RGBAColor{1, 0, 0, 1});
  const size_t steps = document.undo->undoSteps().size();
  document.replaceStyleSheet({added, edited});
  EXPECT_EQ(document.undo->undoSteps().size(), steps + 1);
  // "1 0 0 1" is the stored text form of RGBAColor{1, 0, 0, 1}.
  EXPECT_EQ(tableText(document.styleSheet), "NEW-ID=Added/1 0 0 1;" + first->ID() + "=Edited/" +
                                                first->value("primaryColor").toString("") + ";");
  EXPECT_NE(first->name(), "Edited"); // the table's old fill was never edited
  EXPECT_EQ(document.undo->undoCaption(), "Change colors and gradients");

  document.undo->performUndo();
  EXPECT_EQ(tableText(document.styleSheet), before);
  document.undo->performRedo();
  EXPECT_EQ(document.styleSheet.size(), 2u);
  EXPECT_EQ((*document.styleSheet.find(first->ID()))->name(), "Edited");
}
