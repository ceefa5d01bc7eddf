/*
 * Loads pictures from files, bytes or bundled artwork into shared, immutable image records of
 * representations, and draws them. openData sniffs the format and prefers a registered opener;
 * otherwise it decodes PNG, JPEG, TIFF pages or SVG itself. pictureOf wraps the representations in
 * a DKPicture whose point size comes from the first of them. Artwork lookups use a per-file cache
 * with its own mutex, while the opener registry and the resource folder share registryMutex.
 * drawInRect maps the requested part onto the destination, picks the representation best suited to
 * the device pixel size, then rasterises, cuts out and may smoothly enlarge it before painting.
 */
#include "picture/DKPicture.h"

#include "base/readFile.h"

#include "base/diag.h"
#include "gfx/BitmapEnlarge.h"
#include "picture/DensityKit4.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

// Files larger than this are not read into memory as pictures.

std::mutex& registryMutex() {
  // Function-local statics are initialised on first call, so the registry exists whenever it is
  // first used.
  static std::mutex m;
  return m;
}
std::map<gfx::ImageFormat, DKPicture::Opener>& openers() {
  static std::map<gfx::ImageFormat, DKPicture::Opener> o;
  return o;
}
std::string& resourceFolderOverride() {
  static std::string folder;
  return folder;
}

// Whole file into memory; nothing when unreadable, not a regular file (opening never blocks
// on a FIFO or device) or above the cap.
std::optional<gfx::ByteBuffer> readFile(const fs::path& path) {
  auto bytes = fileRead::readRegularFile(path, DKPicture::kMaxFileBytes);
  if (!bytes)
    return std::nullopt;
  return std::move(*bytes);
}

// Names come from documents: no separators, no parent references, nothing hidden.
bool isPlainName(std::string_view name) {
  // Example: "arrow" passes; "", "a/b", "../x" and ".hidden" fail, and so does any name containing
  // "..", even "a..b".
  return !name.empty() && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos &&
         name.find("..") == std::string_view::npos && name.front() != '.';
}

std::string_view withoutExtension(std::string_view name) {
  // Only the last dot counts: "icon.tar.svg" gives "icon.tar", and a name without a dot is
  // returned whole.
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

// Declared ahead because artworkNamed below builds its pictures with it.
DKPicturePtr pictureOf(std::vector<DKPictureRep> reps);

// Sizes that artwork may have drawings on the pixel grid for: <artwork folder>/16/<name>.svg
// and /32/<name>.svg.
constexpr int kGridSizes[] = {16, 32};

// Bundled artwork is read and parsed once per file; every lookup gets a picture of its own
// over the shared, immutable representations: the artwork itself first, then its drawings
// for small sizes.
DKPicturePtr artworkNamed(std::string_view name) {
  if (!isPlainName(name))
    return nullptr;
  // Keyed by the full artwork path, so a changed resource folder looks up its files anew.
  static std::mutex cacheMutex;
  static std::map<std::string, std::vector<DKPictureRep>> cache;
  const fs::path folder = DKPicture::artworkFolder();
  // SVG is tried before PNG; the first extension that is cached or opens decides the result.
  for (const char* extension : {".svg", ".png"}) {
    const std::string path = (folder / (std::string(name) + extension)).string();
    {
      // The lock is released before reading and parsing, so two threads may parse the same file at
      // once; emplace below then keeps whichever entry was stored first.
      std::lock_guard lock(cacheMutex);
      if (const auto found = cache.find(path); found != cache.end())
        return pictureOf(found->second);
    }
    if (auto bytes = readFile(path))
      if (DKPicturePtr picture = DKPicture::openData(*bytes, path)) {
        std::vector<DKPictureRep> reps = picture->representations();
        // Example: for "star", folder/16/star.svg and folder/32/star.svg are appended after the
        // artwork's own representations, each only when it really is a 16x16 or 32x32 drawing; a
        // file of another size is logged and left out.
        for (const int size : kGridSizes) {
          const fs::path small = folder / std::to_string(size) / (std::string(name) + ".svg");
          if (auto smallBytes = readFile(small)) {
            auto drawing = DKPictureRep::svg(*smallBytes);
            if (drawing && drawing->pixelSize() == DKPixelSize{size, size})
              reps.push_back(drawing->forPixelGrid());
            else
              diag::log("DKPicture.imageNamed \"" + small.string() + "\" is not a drawing of " +
                        std::to_string(size) + " pixels.");
          }
        }
        std::lock_guard lock(cacheMutex);
        return pictureOf(cache.emplace(path, std::move(reps)).first->second);
      }
  }
  return nullptr;
}

DKPixelSize pointsOf(const DKPictureRep& rep) {
  const DKPixelSize px = rep.pixelSize();
  // Vector sizes are used as points directly.
  if (rep.isVector())
    return px;
  const gfx::ImageResolution dpi = rep.resolution();
  // Pixels become points at 72 per inch: 144 pixels at 144 dpi give 72 points. A non-positive
  // resolution keeps the pixel count, and a result is at least 1.
  const auto points = [](int pixels, double res) {
    return res > 0 ? std::max(1, int(pixels * 72.0 / res)) : pixels;
  };
  return {points(px.width, dpi.x), points(px.height, dpi.y)};
}

DKPicturePtr pictureOf(std::vector<DKPictureRep> reps) {
  if (reps.empty())
    return nullptr;
  auto image = std::make_shared<DKPicture::Image>();
  // The first representation sets the point size, so callers put the main image first.
  image->pointSize = pointsOf(reps.front());
  image->reps = std::move(reps);
  auto picture = std::make_shared<DKPicture>();
  picture->Constructor(std::move(image));
  return picture;
}

// In high quality (the caller's scaling mode, else the graphics' own) a bitmap that is enlarged
// is resampled smoothly to the device pixels `target` covers, to be drawn at about that size:
// cairo's best filter draws large enlargements as square blocks of pixels. Nothing for other
// qualities (nearest-neighbour drawing stays as asked), for reductions and for sizes past the
// bitmap cap.
std::optional<gfx::Bitmap> smoothlyEnlarged(const gfx::Graphics& graphics,
                                            const gfx::Bitmap& pixels, const gfx::Rect& target,
                                            int scalingMode) {
  // A nonzero scaling mode is read as an InterpolationQuality and overrides the graphics' own
  // setting.
  const gfx::InterpolationQuality quality =
      scalingMode != 0 ? gfx::InterpolationQuality(scalingMode) : graphics.interpolationQuality();
  if (quality != gfx::InterpolationQuality::High)
    return std::nullopt;
  const gfx::Rect covered = graphics.convertRectToDeviceSpace(target);
  // Example: a 32x32 bitmap covering 64x64 device pixels is enlarged to 64x64; a 64x64 bitmap
  // covering 64x64, or a target smaller than the bitmap on either side, is drawn as it is.
  const int width = int(std::lround(covered.width)), height = int(std::lround(covered.height));
  if (width > gfx::Bitmap::kMaxSide || height > gfx::Bitmap::kMaxSide || width < pixels.width() ||
      height < pixels.height() || (width == pixels.width() && height == pixels.height()))
    return std::nullopt;
  Result<gfx::Bitmap> enlarged = gfx::enlargeBicubic(pixels, width, height);
  if (!enlarged)
    return std::nullopt;
  return std::move(*enlarged);
}

} // namespace

// --- Construction

void DKPicture::Constructor(std::shared_ptr<const Image> image) {
  // A null image is logged and ignored, leaving the picture unchanged.
  if (!image) {
    diag::log("DKPicture.Constructor was given an incorrect pointer of NIL");
    return;
  }
  mySize = image->pointSize;
  mNSImageRef = std::move(image);
}

void DKPicture::constructor(const gfx::Bitmap* normal, const gfx::Bitmap* doubled) {
  if (!normal && !doubled) {
    diag::log("DKPicture.constructor no Normal Resolution image.");
    return;
  }
  auto image = std::make_shared<Image>();
  // The point size comes from the normal bitmap, or from the doubled one when only that is given.
  const gfx::Bitmap& sizing = normal ? *normal : *doubled;
  image->pointSize = {sizing.width(), sizing.height()};
  // The doubled bitmap, at 144 dpi, is stored first; the point size is already set, so this order
  // does not change it.
  if (doubled)
    image->reps.push_back(DKPictureRep::bitmap(*doubled, {144, 144}));
  if (normal)
    image->reps.push_back(DKPictureRep::bitmap(*normal));
  Constructor(std::move(image));
}

DKPicturePtr DKPicture::initWithCGImageRef(const gfx::Bitmap& bitmap, gfx::ImageResolution dpi) {
  // An empty bitmap gives no picture; the point size is the pixel size whatever the dpi.
  if (bitmap.isEmpty())
    return nullptr;
  auto image = std::make_shared<Image>();
  image->pointSize = {bitmap.width(), bitmap.height()};
  image->reps.push_back(DKPictureRep::bitmap(bitmap, dpi));
  auto picture = std::make_shared<DKPicture>();
  picture->Constructor(std::move(image));
  return picture;
}

DKPicturePtr DKPicture::initWithSize(int width, int height) {
  auto image = std::make_shared<Image>();
  // Negative sides are clamped to zero; the picture has no representations, so drawInRect draws
  // nothing.
  image->pointSize = {std::max(0, width), std::max(0, height)};
  auto picture = std::make_shared<DKPicture>();
  picture->Constructor(std::move(image));
  return picture;
}

DKPicturePtr DKPicture::imageNamed(std::string_view name) {
  // An extension in the name is dropped, so "star.png" still tries star.svg first.
  return artworkNamed(withoutExtension(name));
}

DKPicturePtr DKPicture::initWithClassicIcon(std::string_view code) {
  // A code wrapped in single quotes has them stripped before the artwork lookup.
  if (code.size() >= 2 && code.front() == '\'' && code.back() == '\'')
    code = code.substr(1, code.size() - 2);
  return artworkNamed(code);
}

DKPicturePtr DKPicture::coreTypesIcon(std::string_view fileName) {
  const fs::path folder = artworkFolder();
  std::error_code ec;
  // Checked first, so that a missing resource folder is reported apart from a missing file.
  if (!fs::is_directory(folder, ec)) {
    diag::log("DKPicture.coreTypesIcon Core Types resources were not found.");
    return nullptr;
  }
  // A name with separators, parent references or a leading dot is reported as not found without
  // touching the file system.
  if (!isPlainName(fileName)) {
    diag::log("DKPicture.coreTypesIcon \"" + (folder / std::string(fileName)).string() +
              "\" was not found.");
    return nullptr;
  }
  const fs::path path = folder / std::string(fileName);
  // The exact file is tried first; failing that, bundled artwork with the same stem.
  if (auto bytes = readFile(path))
    if (DKPicturePtr picture = openData(*bytes, path.string()))
      return picture;
  if (DKPicturePtr picture = artworkNamed(withoutExtension(fileName)))
    return picture;
  diag::log("DKPicture.coreTypesIcon \"" + path.string() + "\" was not found.");
  return nullptr;
}

DKPicturePtr DKPicture::open(const std::string& path) {
  const std::optional<gfx::ByteBuffer> bytes = readFile(path);
  return bytes ? openData(*bytes, path) : nullptr;
}

DKPicturePtr DKPicture::openData(std::span<const std::uint8_t> bytes, const std::string& path) {
  const gfx::ImageFormat format = gfx::sniffImageFormat(bytes);
  Opener opener;
  {
    // The opener is copied out so that it runs without holding the registry lock.
    std::lock_guard lock(registryMutex());
    if (auto it = openers().find(format); it != openers().end())
      opener = it->second;
  }
  if (opener)
    return opener(bytes, path);
  // Icon containers are decoded only by a registered opener; without one, this is a setup error
  // and throws rather than returning null.
  if (format == gfx::ImageFormat::icns || format == gfx::ImageFormat::ico)
    throw std::logic_error("DKPicture.openData no opener for icon files is registered "
                           "(installCoreServices was not called): " +
                           path);

  std::vector<DKPictureRep> reps;
  switch (format) {
  case gfx::ImageFormat::png:
  case gfx::ImageFormat::jpeg: {
    // A decoding failure gives no picture.
    auto decoded = format == gfx::ImageFormat::png ? gfx::decodePNG(bytes) : gfx::decodeJPEG(bytes);
    if (!decoded)
      return nullptr;
    reps.push_back(DKPictureRep::bitmap(std::move(decoded->bitmap), decoded->dpi));
    break;
  }
  case gfx::ImageFormat::tiff: {
    auto pages = gfx::decodeTIFF(bytes);
    if (!pages)
      return nullptr;
    // Each TIFF page becomes a representation of its own, in page order, so the first page sets
    // the point size.
    for (gfx::DecodedImage& page : *pages)
      reps.push_back(DKPictureRep::bitmap(std::move(page.bitmap), page.dpi));
    break;
  }
  case gfx::ImageFormat::svg: {
    auto svg = DKPictureRep::svg(bytes);
    if (!svg)
      return nullptr;
    reps.push_back(std::move(*svg));
    break;
  }
  default:
    // Unrecognised formats give no picture.
    return nullptr;
  }
  return pictureOf(std::move(reps));
}

void DKPicture::registerOpener(gfx::ImageFormat format, Opener opener) {
  std::lock_guard lock(registryMutex());
  // An empty opener unregisters the format, so openData falls back to its own decoders.
  if (opener)
    openers()[format] = std::move(opener);
  else
    openers().erase(format);
}

void DKPicture::setResourceFolder(const std::string& folder) {
  std::lock_guard lock(registryMutex());
  resourceFolderOverride() = folder;
}

std::string DKPicture::resourceFolder() {
  {
    std::lock_guard lock(registryMutex());
    // Lookup order: the folder set by setResourceFolder, then SIGILCRAFT_RESOURCES when set and
    // non-empty, then the compiled-in default.
    if (!resourceFolderOverride().empty())
      return resourceFolderOverride();
  }
  if (const char* env = std::getenv("SIGILCRAFT_RESOURCES"); env && *env)
    return env;
  return SIGIL_DEFAULT_RESOURCES;
}

std::string DKPicture::artworkFolder() {
  return (fs::path(resourceFolder()) / "artwork").string();
}

std::vector<std::string> DKPicture::artworkNames() {
  std::vector<std::string> names;
  std::error_code ec;
  // A directory error ends the listing quietly, keeping the names found so far.
  for (fs::directory_iterator it(artworkFolder(), ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    const std::string name = path.stem().string();
    if ((path.extension() == ".svg" || path.extension() == ".png") && isPlainName(name) &&
        it->is_regular_file(ec))
      names.push_back(name);
  }
  // Sorted and deduplicated, because star.svg and star.png both give "star".
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::optional<gfx::ByteBuffer> DKPicture::GetDataWithOptions(const DKPicture& picture,
                                                             std::string_view typeIdentifier,
                                                             const DictionaryPtr& options) {
  // Encoding is handed to DensityKit4 with the arguments unchanged; saving below likewise.
  return DensityKit4::GetDataWithOptions(picture, typeIdentifier, options);
}

bool DKPicture::saveWithOptions(const DKPicture& picture, const std::string& path,
                                std::string_view typeIdentifier, const DictionaryPtr& options) {
  return DensityKit4::saveWithOptions(picture, path, typeIdentifier, options);
}

// --- Queries

void DKPicture::setSize(int width, int height) {
  // Changes only the point size that drawing maps onto; the representations stay as they are.
  mySize = {width, height};
}

void DKPicture::scaleToSize(int width, int height) {
  // A picture without area keeps its size.
  if (mySize.width <= 0 || mySize.height <= 0)
    return;
  // Fits inside the box keeping the aspect ratio: 100x50 into 40x40 takes 0.4 from the width, and
  // 40 is not below 20, so the size becomes 40x20; 50x100 gives 0.8, then 0.4 from the height, so
  // 20x40.
  double factor = double(width) / mySize.width;
  if (height < factor * mySize.height)
    factor = double(height) / mySize.height;
  mySize = {int(std::lround(mySize.width * factor)), int(std::lround(mySize.height * factor))};
}

const std::vector<DKPictureRep>& DKPicture::representations() const {
  // A static empty vector lets callers keep the returned reference even for a picture without an
  // image.
  static const std::vector<DKPictureRep> kNone;
  return mNSImageRef ? mNSImageRef->reps : kNone;
}

std::vector<DKPixelSize> DKPicture::availableSizes() const {
  std::vector<DKPixelSize> sizes;
  for (const DKPictureRep& rep : representations())
    sizes.push_back(rep.pixelSize());
  return sizes;
}

DKPixelSize DKPicture::maximumPixelSize() const {
  DKPixelSize best;
  for (const DKPixelSize& size : availableSizes())
    if (size.width > best.width && size.height > best.height)
      best = size;
  return best;
}

bool DKPicture::drawsForPixelGrid(int pixelWidth, int pixelHeight) const {
  const DKPictureRep* rep = bestRep(pixelWidth, pixelHeight);
  return rep && rep->isGridDrawing();
}

gfx::ImageResolution DKPicture::resolution() const {
  // A resolution set on the picture takes precedence.
  if (mResolution)
    return *mResolution;
  const DKPixelSize largest = maximumPixelSize();
  for (const DKPictureRep& rep : representations())
    if (rep.pixelSize() == largest && !rep.isVector())
      return rep.resolution();
  return {};
}

void DKPicture::setDrawingMode(int mode) {
  mdrawingMode = mode;
  // Leaving host-rep mode empties the cache of renderings.
  if (mode != kDrawHostReps) {
    std::lock_guard lock(mHostRepsMutex);
    hostReps.clear();
  }
}

std::vector<std::string> DKPicture::hostRepKeys() const {
  std::lock_guard lock(mHostRepsMutex);
  std::vector<std::string> keys;
  for (const auto& entry : hostReps)
    keys.push_back(entry.first);
  return keys;
}

std::optional<gfx::Bitmap> DKPicture::pictureValue(int width, int height) const {
  if (!isValid())
    return std::nullopt;
  // A -1 for either side means that side of the picture's point size.
  if (width == -1)
    width = mySize.width;
  if (height == -1)
    height = mySize.height;
  Result<gfx::Graphics> g = gfx::Graphics::create(width, height);
  if (!g)
    return std::nullopt;
  // The whole picture is drawn to fill the new graphics, then read back as a bitmap.
  drawInRect(*g, {0, 0, double(width), double(height)});
  Result<gfx::Bitmap> pixels = g->snapshot();
  if (!pixels)
    return std::nullopt;
  return std::move(*pixels);
}

std::shared_ptr<const gfx::Bitmap> DKPicture::getMatchingHostRep(int width, int height) {
  if (!isValid())
    return nullptr;
  // Outside host-rep mode each call renders afresh and nothing is cached.
  if (mdrawingMode != kDrawHostReps) {
    auto rendered = pictureValue(width, height);
    return rendered ? std::make_shared<const gfx::Bitmap>(std::move(*rendered)) : nullptr;
  }
  // Renderings are keyed by the requested size, for example "32x32".
  const std::string key = std::to_string(width) + "x" + std::to_string(height);
  {
    std::lock_guard lock(mHostRepsMutex);
    if (auto it = hostReps.find(key); it != hostReps.end())
      return it->second;
  }
  // Rendered outside the lock; if another thread got there first, its rendering is kept.
  auto rendered = pictureValue(width, height);
  if (!rendered)
    return nullptr;
  auto bitmap = std::make_shared<const gfx::Bitmap>(std::move(*rendered));
  std::lock_guard lock(mHostRepsMutex);
  // emplace keeps an existing entry, so if another thread stored a rendering meanwhile, that one
  // is returned and this one discarded.
  return hostReps.emplace(key, std::move(bitmap)).first->second;
}

// --- Drawing

const DKPictureRep* DKPicture::bestRep(int pixelWidth, int pixelHeight) const {
  const std::vector<DKPictureRep>& reps = representations();
  const DKPictureRep* vector = nullptr;
  const DKPictureRep* doubledGrid = nullptr;
  const DKPictureRep* anyGrid = nullptr;
  const DKPictureRep* smallestCovering = nullptr;
  const DKPictureRep* largest = nullptr;
  // 64-bit area so that the multiplication of large sides cannot overflow int.
  const auto area = [](const DKPictureRep* r) {
    return std::int64_t(r->pixelSize().width) * r->pixelSize().height;
  };
  for (const DKPictureRep& rep : reps) {
    const DKPixelSize s = rep.pixelSize();
    if (rep.failedToDecode())
      continue;
    if (rep.isGridDrawing()) {
      // A drawing for the pixel grid shows at its own size, or doubled at twice it.
      if (s.width == pixelWidth && s.height == pixelHeight)
        return &rep;
      // The first grid drawing at exactly half the requested size is remembered and used only if
      // no exact match turns up.
      if (s.width * 2 == pixelWidth && s.height * 2 == pixelHeight && !doubledGrid)
        doubledGrid = &rep;
      // The largest grid drawing is kept as the last resort.
      if (!anyGrid || area(&rep) > area(anyGrid))
        anyGrid = &rep;
      continue;
    }
    if (rep.isVector()) {
      // Only the first vector is kept.
      if (!vector)
        vector = &rep;
      continue;
    }
    if (s.width == pixelWidth && s.height == pixelHeight)
      return &rep;
    // Among bitmaps that cover both sides, the one with the smallest area, so that it is reduced
    // as little as possible.
    if (s.width >= pixelWidth && s.height >= pixelHeight &&
        (!smallestCovering || area(&rep) < area(smallestCovering)))
      smallestCovering = &rep;
    if (!largest || area(&rep) > area(largest))
      largest = &rep;
  }
  // Past exact matches the order is: doubled grid drawing, first vector, smallest covering bitmap,
  // largest bitmap, largest grid drawing. Example: at 48x48 with only 32x32 and 64x64 bitmaps, the
  // 64x64 one is chosen.
  if (doubledGrid)
    return doubledGrid;
  if (vector)
    return vector;
  if (smallestCovering || largest)
    return smallestCovering ? smallestCovering : largest;
  return anyGrid;
}

void DKPicture::drawInRect(gfx::Graphics& graphics, const gfx::Rect& contextRect,
                           const gfx::Rect* source, double fraction, int scalingMode,
                           bool draft) const {
  // Nothing is drawn for an invalid picture, an empty destination or a picture without
  // representations.
  if (!isValid() || contextRect.isEmpty() || representations().empty())
    return;
  // The part of the picture drawn, in points from the top-left.
  const gfx::Rect whole{0, 0, double(mySize.width), double(mySize.height)};
  const gfx::Rect part = source ? *source : whole;
  if (part.isEmpty() || whole.isEmpty())
    return;
  // The whole picture's rectangle such that `part` lands on contextRect (y up).
  const double sx = contextRect.width / part.width;
  const double sy = contextRect.height / part.height;
  // Example: whole 100x100, part {25,25,50,50} and contextRect {0,0,100,100} give sx = sy = 2 and
  // full = {-50,-50,200,200}, so the part lands exactly on the destination.
  const gfx::Rect full{contextRect.x - part.x * sx,
                       contextRect.y - (whole.height - part.maxY()) * sy, whole.width * sx,
                       whole.height * sy};

  const gfx::Rect device = graphics.convertRectToDeviceSpace(full);
  // The device size of the whole picture, clamped to 1..kMaxSide, is what selects the
  // representation.
  const int pixelWidth = std::clamp(int(std::lround(device.width)), 1, gfx::Bitmap::kMaxSide);
  const int pixelHeight = std::clamp(int(std::lround(device.height)), 1, gfx::Bitmap::kMaxSide);
  // An icon file's element is decoded when first chosen; one that fails is passed over for
  // the next best.
  const DKPictureRep* rep = bestRep(pixelWidth, pixelHeight);
  while (rep && rep->isDeferred() && !rep->pixels())
    rep = bestRep(pixelWidth, pixelHeight);
  if (!rep)
    return;
  // Alpha, interpolation and clip are changed between saveState and restoreState, so the caller's
  // graphics state is restored after each draw.
  const auto paint = [&](const auto& image, const gfx::Rect& where) {
    graphics.saveState();
    if (fraction != 1.0)
      graphics.setAlpha(graphics.alpha() * fraction);
    if (scalingMode != 0)
      graphics.setInterpolationQuality(gfx::InterpolationQuality(scalingMode));
    // With a part, whatever falls outside the destination is clipped away.
    if (source)
      graphics.clipToRect(contextRect);
    graphics.drawImage(image, where);
    graphics.restoreState();
  };
  std::optional<gfx::Bitmap> rendered;
  const gfx::Bitmap* pixels = rep->pixels();
  if (!pixels && !source) {
    // A whole vector, rasterised at the destination's own pixel size straight in the drawing
    // library's format (no enlargement applies at its own size). A draft stretches a
    // rasterisation of a close size instead of making another, fast drawing (no
    // interpolation) one of a nearby size.
    using reuse = DKPictureRep::sizeReuse;
    const reuse sizes = scalingMode == int(gfx::InterpolationQuality::None) ? reuse::nearby
                        : draft                                             ? reuse::close
                                                                            : reuse::exact;
    // A failed rasterisation draws nothing.
    if (Result<gfx::CairoSurface> surface = rep->renderForDrawing(pixelWidth, pixelHeight, sizes))
      paint(*surface, full);
    return;
  }
  if (!pixels) { // a part of a vector: rasterised at the destination's own pixel size
    // The rendering is held in `rendered` so that `pixels` stays valid until painting.
    Result<gfx::Bitmap> r = rep->render(pixelWidth, pixelHeight);
    if (!r)
      return;
    rendered = std::move(*r);
    pixels = &*rendered;
  }

  // A part of the picture is cut out of the bitmap first (whole pixels, rounded outward), so
  // that scaling does not blend in pixels from outside the part.
  gfx::Rect target = full;
  std::optional<gfx::Bitmap> cut;
  if (source) {
    // Bitmap pixels per point in each direction, from the bitmap size against the point size.
    const double kx = pixels->width() / whole.width;
    const double ky = pixels->height() / whole.height;
    // The 1e-9 nudges keep an edge lying on a pixel boundary, such as 2.9999999999, from being
    // rounded outward a whole pixel.
    const int x0 = std::clamp(int(std::floor(part.x * kx + 1e-9)), 0, pixels->width());
    const int y0 = std::clamp(int(std::floor(part.y * ky + 1e-9)), 0, pixels->height());
    const int x1 = std::clamp(int(std::ceil(part.maxX() * kx - 1e-9)), 0, pixels->width());
    const int y1 = std::clamp(int(std::ceil(part.maxY() * ky - 1e-9)), 0, pixels->height());
    // A part that covers no whole pixel draws nothing.
    if (x1 <= x0 || y1 <= y0)
      return;
    Result<gfx::Bitmap> piece = gfx::Bitmap::create(x1 - x0, y1 - y0, pixels->format());
    if (!piece)
      return;
    const std::size_t bpp = std::size_t(pixels->bytesPerPixel());
    for (int y = y0; y < y1; ++y) {
      // Rows are copied one by one, starting at byte x0 times bytes per pixel of each source row.
      const auto from = pixels->row(y).subspan(std::size_t(x0) * bpp, piece->stride());
      std::copy(from.begin(), from.end(), piece->row(y - y0).begin());
    }
    cut = std::move(*piece);
    pixels = &*cut;
    // The piece's own rectangle in points, then where it lands (y up).
    const double cx = x0 / kx, cy = y0 / ky, cw = (x1 - x0) / kx, ch = (y1 - y0) / ky;
    target = {contextRect.x + (cx - part.x) * sx, contextRect.y + (part.maxY() - (cy + ch)) * sy,
              cw * sx, ch * sy};
  }

  // Applied after cutting, so an enlarged part is resampled at its own destination size.
  std::optional<gfx::Bitmap> smooth = smoothlyEnlarged(graphics, *pixels, target, scalingMode);
  if (smooth)
    pixels = &*smooth;

  paint(*pixels, target);
}
