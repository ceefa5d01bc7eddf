// A logo that fills its whole square, worn by every built-in style: it must show only where
// the style's design puts it (on a label or page, inside a folder, above a folder's front
// flap) and never outside the artwork's silhouette, at every size the artwork is drawn for.
#include "PixelProbe.h"

#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRImageContainer.h"
#include "model/IRLayerFixedImage.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetStyle.h"
#include "picture/DKPicture.h"
#include "render/IRRenderer.h"
#include "render/IRRenderingOptions.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Where a style's design puts the logo.
enum class Place {
  OnFace,         // on the artwork's face (label, page, folder front): inside its "face" element
  AboveFrontEdge, // between a folder's back and its front flap: visible only above the flap
  InsideShape,    // on a background shape: inside what the style draws without the logo
  Badge,          // a badge over the artwork's corner: anywhere in its own box
};

const std::map<std::string, Place> kPlaces = {
    {"macCircle", Place::InsideShape},
    {"macRect", Place::InsideShape},
    {"macSquare", Place::InsideShape},
    {"winTile", Place::InsideShape},
    // The plug-in piece carries the application's icon as a corner badge.
    {"macPlugin", Place::Badge},
    {"macFolderCenter", Place::OnFace},
    {"macFolderRight", Place::OnFace},
    {"macFolderFill", Place::OnFace},
    {"macFolderOpen", Place::OnFace},
    {"win10Folder", Place::AboveFrontEdge},
    {"win10FolderPopping", Place::AboveFrontEdge},
    {"win10FolderFlat", Place::OnFace},
    {"win7Folder", Place::AboveFrontEdge},
    {"macDMG", Place::OnFace},
    {"macIHDD", Place::OnFace},
    {"macEHDD", Place::OnFace},
    {"macUSBWhite", Place::OnFace},
    {"macSDCard", Place::OnFace},
    {"winExtHDD", Place::OnFace},
    {"winSDCard", Place::OnFace},
    {"winUSDBStick", Place::OnFace},
    {"winFloppy", Place::OnFace},
    {"docWithIconAndLabel", Place::OnFace},
    {"appleSquareDocWithLabel", Place::OnFace},
    {"win10BlankDoc", Place::OnFace},
    {"winSquareDoc", Place::OnFace},
};

// The pixel sizes the artwork has drawings for (16 and 32, 64 being 32 at double density),
// and one large size drawn from the full artwork.
constexpr int kSizes[] = {256, 64, 32, 16};

// The SVG file that shows a picture at a pixel size: the small drawing made for that size or
// its half, else the full artwork.
fs::path drawingFile(const std::string& name, int size) {
  const fs::path folder = DKPicture::artworkFolder();
  for (const int grid : {size, size / 2})
    if (grid == 16 || grid == 32)
      if (const fs::path small = folder / std::to_string(grid) / (name + ".svg"); fs::exists(small))
        return small;
  return folder / (name + ".svg");
}

// Coverage of the drawing's element with the ID "face", read with the SVG library itself.
std::vector<bool> faceOf(const std::string& name, int size) {
  const fs::path file = drawingFile(name, size);
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_file(file.c_str(), &error);
  if (!handle) {
    ADD_FAILURE() << file << " does not open";
    if (error)
      g_error_free(error);
    return {};
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, size, size);
  cairo_t* cr = cairo_create(surface);
  const RsvgRectangle viewport{0, 0, double(size), double(size)};
  const bool drawn = rsvg_handle_render_layer(handle, cr, "#face", &viewport, &error);
  if (error)
    g_error_free(error);
  EXPECT_TRUE(drawn) << file << " has no element with the ID \"face\"";
  cairo_surface_flush(surface);
  std::vector<bool> face(std::size_t(size * size));
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      face[std::size_t(y * size + x)] = data[y * stride + x] >= 128;
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  g_object_unref(handle);
  return face;
}

// True where a pixel or one of its eight neighbours is set: a pixel of tolerance along edges.
std::vector<bool> grown(const std::vector<bool>& in, int size) {
  std::vector<bool> out(in.size());
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx >= 0 && ny >= 0 && nx < size && ny < size && in[std::size_t(ny * size + nx)])
            out[std::size_t(y * size + x)] = true;
        }
  return out;
}

struct Styled {
  std::shared_ptr<IRIconDescription> icon;
  std::shared_ptr<IRTargetDescription> target;
  std::shared_ptr<IRTargetStyle> style;
};

class FullBleedLogo : public ::testing::Test {
protected:
  void SetUp() override {
    document.newFile();
    logo = square({255, 0, 255, 255});
    clear = square({0, 0, 0, 0});
  }

  // An 8 x 8 picture of one colour. Without a logo, the logo layers of the application icon
  // would keep showing the picture they drew last, so the bare renders wear a clear one.
  static std::shared_ptr<IRImageContainer> square(gfx::Rgba8 colour) {
    auto pixels = gfx::Bitmap::create(8, 8);
    if (!pixels)
      throw std::runtime_error("Bitmap.create failed");
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        pixels->setPixel(x, y, colour);
    auto container =
        std::make_shared<IRImageContainer>(Dictionary::make({{"ID", "sharedLogo"}}), false);
    container->setNSImage(DKPicture::initWithCGImageRef(*pixels));
    return container;
  }

  std::vector<Styled> everyStyle() {
    std::vector<Styled> out;
    for (const auto& icon : document.icons())
      for (const auto& target : icon->allTargets())
        for (const auto& style : IRKeys::availableStyles(target->stylePath()))
          out.push_back({icon, target, style});
    return out;
  }

  gfx::Bitmap render(const Styled& s, int size, bool withLogo) {
    document.imageStore.set("sharedLogo", withLogo ? logo : clear);
    auto wearer =
        std::make_shared<IRTargetDescription>(IRKeys::clone(s.target->dictionaryValue()), false);
    wearer->setParent(s.icon);
    wearer->applyStyle(*s.style);
    auto options = IRRenderer::prepareOptions(document, IRKeys::renderingMode::build,
                                              {0, 0, double(size), double(size)}, 72);
    options->target = wearer;
    gfx::Graphics g = makeGraphics(size, size);
    IRRenderer::drawIcon(g, *options);
    return pixelsOf(g);
  }

  IRDocument document;
  std::shared_ptr<IRImageContainer> logo, clear;
};

std::vector<std::shared_ptr<IRLayerFixedImage>> artworkLayers(const IRTargetStyle& style) {
  std::vector<std::shared_ptr<IRLayerFixedImage>> out;
  for (const auto& layer : style.layers())
    if (auto fixed = std::dynamic_pointer_cast<IRLayerFixedImage>(layer))
      out.push_back(fixed);
  return out;
}

TEST_F(FullBleedLogo, EveryStyleWithArtworkOrAShapeSaysWhereItsLogoGoes) {
  int styles = 0;
  for (const Styled& s : everyStyle()) {
    ++styles;
    if (!artworkLayers(*s.style).empty()) {
      EXPECT_TRUE(kPlaces.count(s.style->ID())) << s.style->ID() << " draws built-in artwork";
    }
  }
  EXPECT_EQ(styles, 51);
}

TEST_F(FullBleedLogo, ShowsOnlyWhereTheDesignPutsIt) {
  for (const Styled& s : everyStyle()) {
    const auto found = kPlaces.find(s.style->ID());
    for (const int size : kSizes) {
      SCOPED_TRACE(s.style->ID() + " at " + std::to_string(size) + " px");
      const gfx::Bitmap bare = render(s, size, false);
      const gfx::Bitmap worn = render(s, size, true);
      std::vector<bool> shows(std::size_t(size * size)), silhouette(shows.size());
      int shown = 0;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          const gfx::Rgba8 a = bare.pixel(x, y), b = worn.pixel(x, y);
          const bool differs = std::abs(a.r - b.r) > 40 || std::abs(a.g - b.g) > 40 ||
                               std::abs(a.b - b.b) > 40 || std::abs(a.a - b.a) > 40;
          shows[std::size_t(y * size + x)] = differs;
          silhouette[std::size_t(y * size + x)] = a.a >= 128;
          shown += differs;
        }
      EXPECT_GT(shown, size * size / 50) << "the logo shows";
      if (found == kPlaces.end() || found->second == Place::Badge)
        continue; // the logo is the icon itself, or a badge over it

      std::vector<bool> allowed = grown(silhouette, size);
      const auto layers = artworkLayers(*s.style);
      if (found->second == Place::OnFace) {
        const std::vector<bool> face = grown(faceOf(layers.front()->imageName(), size), size);
        for (std::size_t i = 0; i < allowed.size(); ++i)
          allowed[i] = allowed[i] && face[i];
      } else if (found->second == Place::AboveFrontEdge) {
        ASSERT_GE(layers.size(), 2u) << "a front flap drawn over the logo";
        const std::vector<bool> flap = faceOf(layers.back()->imageName(), size);
        int edge = size;
        for (int y = size - 1; y >= 0; --y)
          for (int x = 0; x < size; ++x)
            if (flap[std::size_t(y * size + x)])
              edge = y;
        for (int y = edge + 1; y < size; ++y)
          for (int x = 0; x < size; ++x)
            allowed[std::size_t(y * size + x)] = false;
      }
      int outside = 0;
      std::ostringstream first;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
          if (shows[std::size_t(y * size + x)] && !allowed[std::size_t(y * size + x)] &&
              outside++ == 0)
            first << " first at x=" << x << " row=" << y << ": " << worn.pixel(x, y) << " over "
                  << bare.pixel(x, y);
      EXPECT_EQ(outside, 0) << "logo pixels outside the place the design gives it" << first.str();
    }
  }
}

} // namespace
