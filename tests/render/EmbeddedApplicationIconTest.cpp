// An embedded application icon looks exactly as the application icon renders alone: for every
// built-in style that embeds it, with clipped and blended layers in the application's targets,
// the patch over a plain plate equals the application icon drawn alone in the patch's box,
// composited over that plate. (Drawn against the outer icon, a clipped layer would be kept
// wherever the plate lies below it, and a blend would mix with the plate.)
#include "RenderFixture.h"

#include "model/IRApplicationPatcher.h"
#include "model/IRTargetStyle.h"
#include "picture/DKPicture.h"
#include "render/IRLayerKinds.h"

#include <gtest/gtest.h>

#include <span>

namespace {

constexpr int kSize = 256;

// A logo that overhangs the round background, so that clipping it shows.
std::shared_ptr<DKPicture> overhangingLogo() {
  const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">
    <rect x="0" y="0" width="100" height="60" fill="#e0302a"/>
    <circle cx="50" cy="70" r="30" fill="#2a60e0" fill-opacity="0.8"/></svg>)";
  return DKPicture::openData(
      std::span(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()), "logo.svg");
}

// What happens to the top layer of every application target.
struct ApplicationChange {
  const char* name;
  bool clipped;
  std::int64_t blending;
};

const ApplicationChange kChanges[] = {
    {"clipped", true, 0},
    {"Multiply", false, 1},
    {"+ Darker", false, 26},
    {"clipped Multiply", true, 1},
};

// A build's rendering of the target; an embedded icon draws as a copy of the application icon
// does (the clipboard's rendering), in its box only, with pictures scaled as in the build.
gfx::Bitmap renderTarget(IRDocument& document, const std::shared_ptr<IRTargetDescription>& target,
                         const IRRect& area,
                         IRKeys::renderingMode mode = IRKeys::renderingMode::build) {
  auto options = IRRenderer::prepareOptions(document, mode, area, 72);
  options->target = target;
  gfx::Graphics g = makeGraphics(kSize, kSize);
  g.setInterpolationQuality(gfx::InterpolationQuality::High);
  g.clipToRect({area.x, kSize - (area.y + area.height), area.width, area.height});
  IRRenderer::drawIcon(g, *options);
  return pixelsOf(g);
}

// Premultiplied "over": the picture on top of the one below.
gfx::Bitmap over(const gfx::Bitmap& top, const gfx::Bitmap& below) {
  gfx::Bitmap out = below;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const gfx::Rgba8 t = top.pixel(x, y), b = below.pixel(x, y);
      const auto mix = [&](int tv, int bv) {
        return std::uint8_t(std::min(255, tv + (bv * (255 - t.a) + 127) / 255));
      };
      out.setPixel(x, y, {mix(t.r, b.r), mix(t.g, b.g), mix(t.b, b.b), mix(t.a, b.a)});
    }
  return out;
}

// The first pixel further apart than the tolerance, or an empty text.
std::string firstDifference(const gfx::Bitmap& got, const gfx::Bitmap& expected, int tolerance) {
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const ::testing::AssertionResult near = rgbaNear(got, x, y, expected.pixel(x, y), tolerance);
      if (!near)
        return near.message();
    }
  return {};
}

} // namespace

TEST(EmbeddedApplicationIcon, LooksAsTheApplicationIconAloneInEveryStyle) {
  for (const ApplicationChange& change : kChanges) {
    SCOPED_TRACE(change.name);
    IRDocument document;
    document.newFile();
    auto logo = std::make_shared<IRImageContainer>(Dictionary::make({{"ID", "sharedLogo"}}), false);
    logo->setNSImage(overhangingLogo());
    document.imageStore.set("sharedLogo", logo);
    const auto application = document.icons().front();
    document.selectIcon(application);
    for (const auto& target : application->allTargets()) {
      // A design of several layers, the shared logo (which overhangs) on top.
      document.selectTarget(target);
      for (const auto& style : document.availableStyles())
        if (style->ID() == "macCircle" || target->allLayers().size() < 2)
          document.selectStyle(*style);
      const IRLayerList layers = target->allLayers();
      ASSERT_GE(layers.size(), 2u) << target->name();
      layers.back()->setClippedToPrevious(change.clipped);
      layers.back()->setBlending(change.blending);
    }
    int patchesCompared = 0;
    for (const auto& icon : document.icons()) {
      if (icon == application)
        continue;
      for (const auto& target : icon->allTargets()) {
        document.selectIcon(icon);
        document.selectTarget(target);
        const IRStyleList styles = document.availableStyles();
        for (const auto& style : styles) {
          document.selectStyle(*style);
          const IRLayerList layers = target->allLayers();
          for (size_t at = 0; at < layers.size(); ++at) {
            if (layers[at]->kind() != IRKeys::layerType::applicationPatch || layers[at]->hidden())
              continue;
            auto& patch = static_cast<IRApplicationPatcher&>(*layers[at]);
            std::shared_ptr<IRTargetDescription> shown;
            for (const auto& candidate : application->allTargets())
              if (candidate->ID() == patch.applicationID())
                shown = candidate;
            if (!shown)
              continue;
            SCOPED_TRACE(icon->name() + " / " + target->name() + " / " + style->ID());
            // The patch alone over an opaque plate (which hands up no clip inside the icon);
            // the patch itself is composited plainly.
            for (size_t other = 0; other < layers.size(); ++other)
              layers[other]->setHidden(other != at);
            patch.setOpacity(1.0);
            patch.setBlending(0);
            patch.setShadow(IRKeys::layerShadowType::none);
            patch.setClippedToPrevious(false);
            target->insertLayer(std::int64_t(at),
                                IRKeys::correctLayerOfType(
                                    IRKeys::newShapeLayer(
                                        IRKeys::shapeType::rectangle,
                                        {{"backgroundFillID", "solidWhite"}, {"borderFillID", ""}}),
                                    target));
            const IRRect area{0, 0, double(kSize), double(kSize)};
            const gfx::Bitmap withPatch = renderTarget(document, target, area);
            patch.setHidden(true);
            const gfx::Bitmap below = renderTarget(document, target, area);
            patch.setHidden(false);
            const gfx::Bitmap alone =
                renderTarget(document, shown, IRRenderer::getRect(patch, area),
                             IRKeys::renderingMode::clipboard);
            const std::string difference = firstDifference(withPatch, over(alone, below), 1);
            EXPECT_TRUE(difference.empty()) << difference;
            ++patchesCompared;
            break; // the first patch of a style stands for the others
          }
        }
      }
    }
    EXPECT_GT(patchesCompared, 3) << "styles that embed the application icon were compared";
  }
}
