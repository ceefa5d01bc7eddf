/*
 * Builds a document with one icon and one target for render tests and draws that target into a
 * bitmap. The constructor makes the icon with a single target of the given type, lists and selects
 * the icon, and keeps its first target. solid and gradient put fills into the document's style
 * sheet, plate makes a rectangle layer in one of those fills, and add appends a layer to a target.
 * options gets options from IRRenderer::prepareOptions and points them at the target. render keeps
 * those options so that textRect can read what that rendering's cache measured.
 */
#pragma once

#include "PixelProbe.h"
#include "model/IRDocument.h"
#include "model/IRFiller.h"
#include "model/IRIconDescription.h"
#include "model/IRImageContainer.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "render/IRRenderer.h"
#include "render/IRRenderingOptions.h"

#include <cstdlib>
#include <string>

#ifndef SIGIL_TEST_DATA_DIR
#error "SIGIL_TEST_DATA_DIR must name tests/data"
#endif

// Text in tests uses the project's own font configuration (DejaVu Sans, unhinted).
inline const bool kTestFontsConfigured = [] {
  // The last argument 1 replaces any FONTCONFIG_FILE already set, so text is measured with the
  // test configuration whatever the environment holds.
  setenv("FONTCONFIG_FILE", SIGIL_TEST_DATA_DIR "/fonts/fonts.conf", 1);
  return true;
}();

// One icon whose first target is drawn, in a document of its own: the fills, images and shared
// texts are the document's, and options come from IRRenderer::prepareOptions as the program's.
struct RenderFixture {
  IRDocument document;
  // These references are bound to members of document, which is declared first and so is built
  // before them; changes made through them land in the document.
  IRStyleSheet& sheet = document.styleSheet;
  IRImageStore& images = document.imageStore;
  DictionaryPtr& labels = document.sharedLabelSettings;
  std::shared_ptr<IRIconDescription> icon;
  std::shared_ptr<IRTargetDescription> target;
  // Set only by render. textRect dereferences it, so render must run before textRect.
  std::shared_ptr<IRRenderingOptions> lastOptions;

  explicit RenderFixture(IRKeys::targetType type = IRKeys::targetType::macOS,
                         const std::string& targetID = "MACO") {
    icon = std::make_shared<IRIconDescription>(
        Dictionary::make({{"ID", "app"},
                          {"type", 0},
                          {"targets", DictionaryArray{Dictionary::make(
                                          {{"ID", targetID}, {"type", std::int64_t(type)}})}}}),
        false);
    document.listIcons({icon});
    document.selectIcon(icon);
    // Index 0 is the only target the constructor creates.
    target = icon->target(0);
  }

  std::shared_ptr<IRTargetLayer> add(const DictionaryPtr& layer,
                                     const std::shared_ptr<IRTargetDescription>& to = nullptr) {
    // When no target is given, the layer goes to the fixture's own target.
    const auto owner = to ? to : target;
    auto wrapped = IRKeys::correctLayerOfType(layer, owner);
    owner->appendLayer(wrapped);
    // The returned layer object is the one that was appended, so tests can later look it up in the
    // cache or remove it.
    return wrapped;
  }

  void solid(const std::string& id, RGBAColor color) {
    sheet.set(id, std::make_shared<IRFiller>(id, id, IRKeys::fillType::solid, color));
  }
  void gradient(const std::string& id, RGBAColor primary, RGBAColor secondary, int direction,
                IRKeys::fillType type = IRKeys::fillType::linearGradient) {
    sheet.set(id, std::make_shared<IRFiller>(id, id, type, primary, secondary, direction));
  }

  // A solid rectangle layer over the whole icon area, in the fill `fillID`.
  DictionaryPtr plate(const std::string& fillID) {
    return IRKeys::newShapeLayer(IRKeys::shapeType::rectangle,
                                 {{"backgroundFillID", fillID}, {"borderFillID", ""}});
  }

  std::shared_ptr<IRRenderingOptions>
  options(int width, int height, IRKeys::renderingMode mode = IRKeys::renderingMode::build) {
    auto o = IRRenderer::prepareOptions(document, mode, {0, 0, double(width), double(height)}, 72);
    // The target is set after prepareOptions, so the drawing uses this fixture's target.
    o->target = target;
    return o;
  }

  gfx::Bitmap render(int width, int height,
                     IRKeys::renderingMode mode = IRKeys::renderingMode::build) {
    lastOptions = options(width, height, mode);
    return renderWith(*lastOptions, width, height);
  }

  // The text rectangle the last rendering measured (editor renderings measure).
  IRRect textRect(const IRTargetLayer& layer) const { return lastOptions->cache->textRect(layer); }

  // Static, so tests can draw with options they have changed themselves; each call draws into a
  // new premultiplied graphics.
  static gfx::Bitmap renderWith(IRRenderingOptions& o, int width, int height) {
    gfx::Graphics g = makeGraphics(width, height);
    IRRenderer::drawIcon(g, o);
    return pixelsOf(g);
  }
};

// These compare with stored premultiplied pixels; fully transparent is zero in every channel.
inline const gfx::Rgba8 kClear{0, 0, 0, 0};
inline const gfx::Rgba8 kRed{255, 0, 0, 255};
inline const gfx::Rgba8 kGreen{0, 255, 0, 255};
inline const gfx::Rgba8 kBlue{0, 0, 255, 255};
