// The caption of every kind of undoable change, as the Edit menu shows it after "Undo" and
// "Redo": the same both ways, worded from what the change did, never a raw key.
#include "ModelFixtures.h"

#include "model/IRFiller.h"
#include "model/IRImageContainer.h"
#include "model/IRLayerProperties.h"
#include "model/IRTargetStyle.h"
#include "model/IRUndoCaptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

namespace P = IRLayerProperties;

// A new document.
struct Session {
  IRDocument document;
  Session() {
    document.newFile();
    document.undo->ticks = [] { return 0.0; }; // nothing merges but repeats of one key
  }
  std::shared_ptr<IRTargetDescription> target() { return document.currentTarget(); }

  // The newest step reads `caption` on the Undo item, then on the Redo item once undone, then
  // on the Undo item again once redone.
  void expectBothWays(const std::string& caption) {
    EXPECT_EQ(document.undo->undoCaption(), caption);
    document.undo->performUndo();
    EXPECT_EQ(document.undo->redoCaption(), caption);
    document.undo->performRedo();
    EXPECT_EQ(document.undo->undoCaption(), caption);
  }
};

// Each layer property by its readable name, on a layer added since the document was made (such
// layers once said "unknown"), before and after its addition is undone and redone.
TEST(UndoCaptions, EveryLayerPropertyByItsName) {
  Session t;
  const struct {
    const char* key;
    Value value;
    const char* caption;
  } cases[] = {
      {"name", "Disc", "Change layer name"},
      {"hidden", true, "Change layer visibility"},
      {"opacity", 0.5, "Change layer opacity"},
      {"blending", 2, "Change layer blend mode"},
      {"layerShadow", 1, "Change layer shadow"},
      {"clipped", true, "Change layer clipping"},
      {"rotation", 45.0, "Change layer rotation"},
      {"centerX", 0.2, "Change layer horizontal position"},
      {"centerY", 0.3, "Change layer vertical position"},
      {"scale", 0.4, "Change layer size"},
      {"shape", 3, "Change layer shape"},
      {"borderWidth", 0.1, "Change layer border width"},
      {"backgroundFillID", "solidBlue", "Change layer fill"},
      {"borderFillID", "solidWhite", "Change layer border"},
      {"hasmacSquareInset", true, "Change layer inset"},
      {"macSquareInsertFill", "solidBlue", "Change layer inset color"},
      {"caption", "Hi", "Change layer text"},
      {"font", "DejaVuSans-Bold", "Change layer font"},
      {"allCaps", true, "Change layer all caps"},
      {"condense", true, "Change layer condensing"},
      {"labelIncreaseReadability", true, "Change layer readability"},
      {"fill", "solidWhite", "Change layer color"},
      {"imageID", "IMG", "Change layer image"},
      {"colorize", true, "Change layer colorizing"},
      {"useMask", true, "Change layer clipping mask"},
      {"appID", "Wind", "Change layer embedded icon"},
  };
  // Every property of the table has a row.
  for (const IRLayerProperty* p : IRLayerProperties::all())
    EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases), [p](const auto& c) {
      return c.key == p->key;
    })) << p->key;

  const auto layer = t.document.addLayer(IRDocument::addLayerChoice::circle);
  ASSERT_TRUE(layer);
  t.document.undo->performUndo();
  t.document.undo->performRedo(); // the layer is back: a record the document did not start with
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const auto again = t.target()->layerViaID(layer->ID());
    ASSERT_TRUE(again);
    again->setValue(c.key, c.value);
    t.expectBothWays(c.caption);
  }
}

// A change of many keys at once, of a record's existence or of its place, by its name.
TEST(UndoCaptions, EveryChangeOfAWholeRecordByWhatItDid) {
  // A canvas drag: the window records the four placement keys as they were when it began.
  const auto placed = [](Session& t, auto change) {
    const auto layer = t.target()->layer(0);
    const DictionaryPtr before = layer->dimensions();
    for (const IRLayerProperty* p : {&P::centerX, &P::centerY, &P::scale, &P::rotation})
      if (!before->find(p->key))
        before->set(p->key, p->defaultValue());
    change(*layer);
    layer->storeUndo(kUndoKeyLayerDimensions, before);
  };
  const struct {
    const char* name;
    std::function<void(Session&)> change;
    const char* caption;
  } cases[] = {
      {"rename an icon", [](Session& t) { t.document.icons()[1]->setValue("name", "Mine"); },
       "Change Icon name"},
      {"rename a target", [](Session& t) { t.target()->setValue("name", "Desktop"); },
       "Change Target name"},
      {"untick the build box", [](Session& t) { t.target()->setValue("includeInBuild", false); },
       "Change Target inclusion in build"},
      {"export options",
       [](Session& t) { t.target()->setValue("exportOptions", Value(DictionaryArray{})); },
       "Change Target export options"},
      {"add a layer",
       [](Session& t) { t.document.addLayer(IRDocument::addLayerChoice::textLabel); }, "Add Layer"},
      {"delete a layer",
       [](Session& t) {
         t.document.addLayer(IRDocument::addLayerChoice::circle);
         t.document.deleteConfirmedHandler(t.target()->layer(0));
       },
       "Delete Layer"},
      {"reorder layers",
       [](Session& t) {
         t.document.addLayer(IRDocument::addLayerChoice::circle);
         t.document.moveLayer(1, 0);
       },
       "Reorder Layers"},
      {"drag a layer",
       [placed](Session& t) { placed(t, [](IRTargetLayer& l) { l.setCenterX(0.7); }); },
       "Move Layer"},
      {"drag a corner",
       [placed](Session& t) {
         placed(t, [](IRTargetLayer& l) {
           l.setCenterX(0.6);
           l.setLayerScale(0.5);
         });
       },
       "Resize Layer"},
      {"turn a layer",
       [placed](Session& t) { placed(t, [](IRTargetLayer& l) { l.setRotation(30); }); },
       "Rotate Layer"},
      {"pick a style", [](Session& t) { t.document.selectStyle(*t.document.availableStyles()[1]); },
       "Change Style"},
      {"reset a style",
       [](Session& t) { t.document.resetStyle(*t.document.availableStyles()[0], true); },
       "Reset Style"},
      {"paste a style",
       [](Session& t) {
         t.target()->snapshotCreate(undoAction::pasteStyle);
         t.target()->applyStyle(*t.document.availableStyles()[1]);
       },
       "Paste Style"},
      {"remove an icon", [](Session& t) { t.document.removeIcon(t.document.icons()[1]); },
       "Remove Icon"},
      {"remove a target", [](Session& t) { t.document.removeTarget(t.target()); }, "Remove Target"},
      {"colors and gradients",
       [](Session& t) {
         t.document.replaceStyleSheet({std::make_shared<IRFiller>(
             "Red", "RED", IRKeys::fillType::solid, RGBAColor{1, 0, 0, 1})});
       },
       "Change colors and gradients"},
      {"an image's picture",
       [](Session& t) {
         auto image = std::make_shared<IRImageContainer>(Dictionary::make({{"ID", "IMG"}}), false);
         image->setUndo(t.document.undo);
         t.document.imageStore.set("IMG", image);
         image->setValue("bundleFileName", "IMG-001.png");
       },
       "Change Image"},
  };
  // Redoing an image change reads the stored file again: none here.
  IRImageContainer::setPictureFileOpener([](const std::filesystem::path&) { return nullptr; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session t;
    c.change(t);
    t.expectBothWays(c.caption);
  }
  IRImageContainer::setPictureFileOpener(nullptr);
}

// The path says the kind of record, so a record that is gone (a removed target's last rename)
// is still named.
TEST(UndoCaptions, RecordsThatAreGoneAreStillNamedByTheirPath) {
  Session t;
  const auto caption = [&t](const std::string& path, const std::string& key) {
    return t.document.undo->caption(undoItem{path, key, Value()});
  };
  EXPECT_EQ(caption("GONE/MACO/L", "layerShadow"), "Change layer shadow");
  EXPECT_EQ(caption("GONE/MACO", "name"), "Change Target name");
  EXPECT_EQ(caption("GONE", "name"), "Change Icon name");
  EXPECT_EQ(caption("GONE/MACO", kUndoKeyLayerOrder), "Reorder Layers");
  EXPECT_EQ(caption("GONE/MACO/L", kUndoKeyLayerDimensions), "Move Layer");
}

} // namespace
