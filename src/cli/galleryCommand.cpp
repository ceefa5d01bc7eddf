/*
 * Implements the gallery command. It applies every built-in style of every target of every icon in
 * a document to a throw-away copy of the target, writes each at 256 pixels as its own PNG, and
 * builds three contact sheets. The style loop fills two lists of captioned cells, the full-size
 * renders and the small-size comparison cells, and contactSheet lays each list out. The artwork
 * pictures form a third list. The document is either opened from the argument or made new, and its
 * shared logo and label are set before any rendering.
 */
#include "cli/CommandSpec.h"
#include "cli/commands.h"
#include "cli/lookup.h"
#include "cli/output.h"
#include "cli/pictureArgument.h"

#include "codec/ImageCodec.h"
#include "gfx/graphics.h"
#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRImageContainer.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetStyle.h"
#include "picture/DKPicture.h"
#include "render/CaptionText.h"
#include "render/IRRenderer.h"
#include "render/IRRenderingOptions.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

namespace fs = std::filesystem;

namespace {

// The size of every per-style PNG and of the gallery sheet's pictures. The small sizes are the
// three shown in small.png, smallest first, which is the order smallSizesCell relies on.
constexpr int kStyleSize = 256;
constexpr int kSmallSizes[] = {16, 32, 64};
const RGBAColor kCaptionColor = RGBAColor::fromBytes(0x4C, 0x4C, 0x4C);
const RGBAColor kSheetColor = RGBAColor::fromBytes(0xF4, 0xF4, 0xF4);
const RGBAColor kLightBackground = RGBAColor::fromBytes(0xFF, 0xFF, 0xFF);
const RGBAColor kDarkBackground = RGBAColor::fromBytes(0x1E, 0x1E, 0x1E);

struct Rendered {
  std::string caption1, caption2;
  gfx::Bitmap pixels;
};

// Lays cells out in rows on a light sheet, each a picture with up to two caption lines.
Result<gfx::Bitmap> contactSheet(const std::vector<Rendered>& cells, int cellWidth,
                                 int pictureHeight, int columns) {
  const int captionHeight = 40;
  const int cellHeight = pictureHeight + captionHeight + 16;
  // Rows round up, and at least one is kept so that an empty list still gives a blank sheet: 13
  // cells in 6 columns make (13 + 5) / 6 = 3 rows.
  const int rows = std::max(1, int((cells.size() + size_t(columns) - 1) / size_t(columns)));
  auto sheet = gfx::Graphics::create(columns * cellWidth + 32, rows * cellHeight + 32);
  if (!sheet)
    return sheet.error();
  sheet->fillRect({0, 0, double(sheet->width()), double(sheet->height())}, kSheetColor);
  for (size_t i = 0; i < cells.size(); ++i) {
    const double left = 16 + double(i % size_t(columns)) * cellWidth;
    const double top = 16 + double(i / size_t(columns)) * cellHeight;
    const gfx::Bitmap& picture = cells[i].pixels;
    // Pictures are centred across the cell and stand on the bottom of the picture area, so smaller
    // ones share a base line with larger ones.
    const double x = left + (cellWidth - picture.width()) / 2.0;
    const double y = top + (pictureHeight - picture.height());
    // drawImage takes a rectangle measured up from the sheet's bottom edge, so the top-down layout
    // position is flipped here, while the captions are placed top-down.
    sheet->drawImage(picture, {x, sheet->height() - (y + picture.height()), double(picture.width()),
                               double(picture.height())});
    const double centre = left + cellWidth / 2.0;
    drawCaption(*sheet, cells[i].caption1, centre, top + pictureHeight + 6, 13, kCaptionColor);
    drawCaption(*sheet, cells[i].caption2, centre, top + pictureHeight + 24, 12, kCaptionColor);
  }
  return sheet->snapshot();
}

// One style at the small sizes: its 16, 32 and 64 pixel icons side by side, as they are, on a
// light and on a dark strip; below, the 16 and 32 pixel icons enlarged to 64 (each pixel a
// block), on the same two backgrounds.
Result<gfx::Bitmap> smallSizesCell(const std::vector<gfx::Bitmap>& icons) {
  constexpr int kGap = 8, kStrip = 150, kRow = 76;
  // The cell is 300 by 152: 6 + 16 + 8 + 32 + 8 + 64 = 134 pixels of icons fit in each 150-wide
  // strip, and each of the two rows is 76 high.
  auto cell = gfx::Graphics::create(2 * kStrip, 2 * kRow);
  if (!cell)
    return cell.error();
  const auto place = [&cell](const gfx::Bitmap& b, double x, double top, double side) {
    cell->drawImage(b, {x, cell->height() - (top + side), side, side});
  };
  for (int strip = 0; strip < 2; ++strip) {
    const double left = strip * kStrip;
    cell->fillRect({left, 0, double(kStrip), double(cell->height())},
                   strip == 0 ? kLightBackground : kDarkBackground);
    double x = left + 6;
    for (const gfx::Bitmap& icon : icons) {
      place(icon, x, 6 + 64 - icon.height(), icon.height());
      x += icon.width() + kGap;
    }
    // Nearest-neighbour scaling is set only for the two enlargements and undone after them. icons
    // must hold the 16 and 32 pixel renders in its first two places.
    cell->saveState();
    cell->setInterpolationQuality(gfx::InterpolationQuality::None);
    place(icons[0], left + 6, kRow + 6, 64);
    place(icons[1], left + 6 + 64 + kGap, kRow + 6, 64);
    cell->restoreState();
  }
  return cell->snapshot();
}

// Nil when the canvas or its snapshot cannot be made; otherwise the picture fills the whole
// square.
std::optional<gfx::Bitmap> pictureAt(const DKPicture& picture, int size) {
  auto g = gfx::Graphics::create(size, size);
  if (!g)
    return std::nullopt;
  picture.drawInRect(*g, {0, 0, double(size), double(size)});
  auto shot = g->snapshot();
  if (!shot)
    return std::nullopt;
  return std::move(shot.value());
}

} // namespace

const CommandSpec kGalleryCommand{
    "gallery",
    "Render every built-in style and the artwork into a folder of PNGs",
    "Renders every built-in style of every icon kind and target at 256 pixels into DIR, one PNG "
    "per style named <icon kind>-<target ID>-<style ID>.png, plus artwork.png (every artwork "
    "picture at 256 and 32 pixels with its name), gallery.png (all styles with captions) and "
    "small.png (every style at 16, 32 and 64 pixels on a light and a dark background, and its "
    "16 and 32 pixel icons enlarged so that each pixel shows). The logo defaults to the "
    "example logo.",
    {{"DOC", "the document; without it, a new one made from the built-in templates", false}},
    {{"--logo", "IMAGE", "the shared logo image"},
     {"--label", "TEXT", "the shared label text"},
     {"-o,--output", "DIR", "the folder to write into", false, true},
     openAnywayOption()}};

int galleryCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const ParsedCommand a(kGalleryCommand, args, out, err);
  if (const auto status = a.done())
    return *status;
  const auto folder = a.value("--output");
  if (const auto reason = unwritableFolderReason(*folder))
    return a.fail("cannot write into '" + *folder + "': " + *reason, 1);

  IRDocument document;
  if (!a.argument(0))
    document.newFile();
  else if (!openDocumentArgument(document, *a.argument(0), a.has("--open-anyway"), "gallery", err))
    return 1;
  // A document keeps its own logo unless one is given; new documents show the example logo.
  if (a.value("--logo") || !a.argument(0)) {
    const std::string logoPath = a.value("--logo").value_or(
        (fs::path(DKPicture::resourceFolder()) / "examples/logo.svg").string());
    if (const auto shown = pictureArgument::showAsSharedLogo(document, logoPath); !shown)
      return a.fail(shown.error().message, 1);
  }
  if (const auto label = a.value("--label"))
    document.sharedLabelSettings->set("sharedLabel", *label);
  std::vector<Rendered> styles, smallSizes;
  int written = 0;
  for (const auto& icon : document.icons()) {
    for (const auto& target : icon->allTargets()) {
      for (const auto& style : IRKeys::availableStyles(target->stylePath())) {
        // A throw-away copy of the target wears each style in turn.
        auto wearer =
            std::make_shared<IRTargetDescription>(IRKeys::clone(target->dictionaryValue()), false);
        // The copy is given the real icon as its parent, and only the copy wears the style, so the
        // document's own target keeps its style.
        wearer->setParent(icon);
        wearer->applyStyle(*style);
        const auto render = [&document, &wearer](int size) -> Result<gfx::Bitmap> {
          // Each render uses build mode over a square of the asked size at 72 dpi, with the styled
          // copy put in place of the options' target.
          auto options = IRRenderer::prepareOptions(document, IRKeys::renderingMode::build,
                                                    {0, 0, double(size), double(size)}, 72);
          options->target = wearer;
          auto g = gfx::Graphics::create(size, size);
          if (!g)
            return g.error();
          IRRenderer::drawIcon(*g, *options);
          return g->snapshot();
        };
        auto pixels = render(kStyleSize);
        if (!pixels)
          return a.fail("out of memory");
        std::vector<gfx::Bitmap> icons;
        for (const int size : kSmallSizes) {
          auto smallIcon = render(size);
          if (!smallIcon)
            return a.fail("out of memory");
          icons.push_back(std::move(smallIcon.value()));
        }
        auto cell = smallSizesCell(icons);
        if (!cell)
          return a.fail("out of memory");
        const std::string kind = iconKindWord(icon->type());
        const std::string name = kind + "-" + target->ID() + "-" + style->ID() + ".png";
        if (const auto saved = writePNG(*pixels, fs::path(*folder) / name, 72); !saved)
          return a.fail(saved.error().message, 1);
        ++written;
        // Both lists get the same captions (kind, target name and style ID over the style's name)
        // in the same order, so the two sheets list the styles alike.
        smallSizes.push_back({kind + " " + target->name() + ": " + style->ID(), style->name(),
                              std::move(cell.value())});
        styles.push_back({kind + " " + target->name() + ": " + style->ID(), style->name(),
                          std::move(pixels.value())});
      }
    }
  }

  std::vector<Rendered> artwork;
  for (const std::string& name : DKPicture::artworkNames()) {
    const auto picture = DKPicture::imageNamed(name);
    // A name whose picture cannot be loaded is left out of the sheet without failing the run.
    if (!picture)
      continue;
    auto large = pictureAt(*picture, 256);
    auto small = pictureAt(*picture, 32);
    if (!large || !small)
      return a.fail("out of memory");
    // The 32-pixel picture sits in the 256 cell's top-left corner, over a white tile.
    auto cell = gfx::Graphics::create(256 + 48, 256);
    // The large picture spans x 48 to 304. The white 40-pixel tile, with the small picture inset 4
    // pixels inside it, sits at the top left, because these y values count up from the bottom.
    cell->drawImage(*large, {48, 0, 256, 256});
    cell->fillRect({0, 256 - 40, 40, 40}, RGBAColor{1, 1, 1, 1});
    cell->drawImage(*small, {4, 256 - 36, 32, 32});
    auto shot = cell->snapshot();
    artwork.push_back({name, "", std::move(shot.value())});
  }
  // The column widths leave room around each cell: artwork cells are 304 wide in 320-pixel
  // columns, style pictures 256 in 300, and small-size cells 300 in 316.
  auto artworkSheet = contactSheet(artwork, 320, 256, 6);
  auto gallerySheet = contactSheet(styles, 300, kStyleSize, 8);
  auto smallSheet =
      contactSheet(smallSizes, 316, smallSizes.empty() ? 1 : smallSizes.front().pixels.height(), 6);
  if (!artworkSheet || !gallerySheet || !smallSheet)
    return a.fail("out of memory");
  // The three sheets are written in turn, and the first one that cannot be saved ends the command.
  for (const auto& [sheet, name] :
       {std::pair{&*artworkSheet, "artwork.png"}, std::pair{&*gallerySheet, "gallery.png"},
        std::pair{&*smallSheet, "small.png"}})
    if (const auto saved = writePNG(*sheet, fs::path(*folder) / name, 72); !saved)
      return a.fail(saved.error().message, 1);
  out << "Wrote " << written << " styles, artwork.png (" << artwork.size()
      << " pictures), gallery.png and small.png to " << *folder << "\n";
  return 0;
}
