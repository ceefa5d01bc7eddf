// One document drawn by several renderings at once, each with options of its own: drawing
// changes nothing the renderings share, so every picture is the one a rendering alone makes.
#include "RenderFixture.h"

#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRImageContainer.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "picture/DKPicture.h"
#include "render/IRRenderCache.h"
#include "render/IRRenderer.h"
#include "render/IRRenderingOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace {

using Mode = IRKeys::renderingMode;

// A new document whose shared logo and badge are the example logo, every layer kind drawn
// (shapes, texts, artwork with masks, the user's pictures plain and colourised, patches).
std::unique_ptr<IRDocument> exampleDocument() {
  auto document = std::make_unique<IRDocument>();
  document->newFile();
  const auto logo = DKPicture::open(SIGIL_TEST_DATA_DIR "/../../resources/examples/logo.svg");
  for (const char* id : {"sharedLogo", "sharedBadge"}) {
    auto image = std::make_shared<IRImageContainer>(Dictionary::make({{"ID", id}}), false);
    image->setNSImage(logo);
    document->imageStore.set(id, image);
  }
  return document;
}

// One picture to draw: a target at a size, for building or in the editor.
struct Drawing {
  std::shared_ptr<IRTargetDescription> target;
  int size;
  Mode mode;
};

std::vector<Drawing> everyDrawing(IRDocument& document) {
  std::vector<Drawing> out;
  for (const auto& icon : document.icons())
    for (const auto& target : icon->allTargets())
      for (const int size : {16, 48, 256})
        for (const Mode mode : {Mode::build, Mode::editor})
          out.push_back({target, size, mode});
  return out;
}

// What a rendering made of a drawing: the pixels and, in the editor, the text rectangles it
// measured.
struct Drawn {
  gfx::Bitmap pixels;
  std::vector<IRRect> textRects;
};

Drawn draw(const Drawing& d, IRRenderingOptions& options) {
  options.mode = d.mode;
  options.target = d.target;
  options.iconArea = {0, 0, double(d.size), double(d.size)};
  Drawn out{RenderFixture::renderWith(options, d.size, d.size), {}};
  options.flushRunVariables();
  if (d.mode == Mode::editor) // editor drawings measure their texts
    for (const auto& layer : d.target->allLayers())
      out.textRects.push_back(options.cache->textRect(*layer));
  return out;
}

bool samePixels(const gfx::Bitmap& a, const gfx::Bitmap& b) {
  return a.width() == b.width() && a.height() == b.height() &&
         std::equal(a.bytes().begin(), a.bytes().end(), b.bytes().begin(), b.bytes().end());
}

TEST(SharedRendering, SeveralThreadsDrawingOneDocumentMakeWhatOneThreadMakes) {
  const auto document = exampleDocument();
  const std::vector<Drawing> drawings = everyDrawing(*document);
  ASSERT_GT(drawings.size(), 20u);

  // One thread, a rendering of its own for every drawing.
  std::vector<Drawn> expected;
  for (const Drawing& d : drawings) {
    auto options = IRRenderer::prepareOptions(*document, d.mode, {}, 72);
    expected.push_back(draw(d, *options));
  }

  // Several threads at once, each with options (and cache) of its own that it keeps through
  // all its drawings, each going through them in another order.
  constexpr unsigned kThreads = 4;
  std::vector<std::vector<Drawn>> results(kThreads, std::vector<Drawn>(drawings.size()));
  std::latch start(kThreads);
  {
    std::vector<std::jthread> threads;
    for (unsigned t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        auto options = IRRenderer::prepareOptions(*document, Mode::build, {}, 72);
        start.arrive_and_wait();
        for (std::size_t n = 0; n < drawings.size(); ++n) {
          const std::size_t m = t % 2 ? drawings.size() - 1 - n : n; // odd threads backwards
          const std::size_t i = (m + t * 7) % drawings.size();
          results[t][i] = draw(drawings[i], *options);
        }
      });
  }

  for (unsigned t = 0; t < kThreads; ++t)
    for (std::size_t i = 0; i < drawings.size(); ++i) {
      const Drawing& d = drawings[i];
      const std::string what = "thread " + std::to_string(t) + ": " + d.target->path() + " at " +
                               std::to_string(d.size) +
                               (d.mode == Mode::editor ? " in the editor" : " for a build");
      EXPECT_TRUE(samePixels(results[t][i].pixels, expected[i].pixels)) << what;
      EXPECT_EQ(results[t][i].textRects, expected[i].textRects) << what;
    }
}

// The cache keeps what it learnt per layer object: a layer gone is forgotten, even when a new
// one takes its place in memory.
TEST(RenderCache, EntriesBelongToTheLayerObjects) {
  RenderFixture f;
  f.solid("red", rgba(255, 0, 0));
  auto text = f.add(IRKeys::sharedLabel({{"fill", "red"}}));
  f.render(100, 100, Mode::editor);
  IRRenderCache& cache = *f.lastOptions->cache;
  const IRRect measured = cache.textRect(*text);
  EXPECT_GT(measured.width, 0);

  RenderFixture other;
  auto another = other.add(IRKeys::sharedLabel({{"fill", "red"}}));
  EXPECT_EQ(cache.textRect(*another), IRRect{}) << "another layer learns nothing of the first";

  f.target->removeLayer(*text);
  text.reset();
  EXPECT_EQ(cache.layerCount(), 1u);
  cache.setTextRect(*another, {1, 2, 3, 4});
  EXPECT_EQ(cache.layerCount(), 1u) << "the entry of the layer gone was dropped";
  EXPECT_EQ(cache.textRect(*another), (IRRect{1, 2, 3, 4}));
}

} // namespace
