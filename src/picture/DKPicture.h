#pragma once

#include "base/Value.h"
#include "codec/ImageCodec.h"
#include "gfx/Bitmap.h"
#include "gfx/GraphicsTypes.h"
#include "gfx/graphics.h"
#include "picture/DKPictureRep.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class DKPicture;
using DKPicturePtr = std::shared_ptr<DKPicture>;

// A multi-resolution picture: one logical picture with a size in points (whole numbers) and
// several representations (bitmaps of different pixel sizes, or an SVG vector). Drawing picks
// the representation that best fits the destination's device pixel size.
//
// Threads: a picture may be drawn on one thread while other pictures are drawn on another.
// Representations are immutable and shared; the host representation cache is guarded, so
// even drawing one picture from two threads is safe. Changing a picture's size, drawing mode
// or resolution while another thread draws it is not.
class DKPicture {
public:
  // Drawing modes.
  // Picture files larger than this are not read.
  static constexpr std::uint64_t kMaxFileBytes = 256ull * 1024 * 1024;
  static constexpr int kDrawDirect = 0;   // draw the representations
  static constexpr int kDrawHostReps = 1; // draw cached bitmaps rendered per pixel size

  // An invalid picture (no image); it draws nothing.
  DKPicture() = default;
  DKPicture(const DKPicture&) = delete;
  DKPicture& operator=(const DKPicture&) = delete;
  virtual ~DKPicture() = default;

  // --- Construction.

  // Stores the representations (the picture's image) and takes the point size given. A null
  // image logs "DKPicture.Constructor was given an incorrect pointer of NIL" and
  // leaves the picture invalid.
  struct Image {
    std::vector<DKPictureRep> reps;
    DKPixelSize pointSize;
  };
  virtual void Constructor(std::shared_ptr<const Image> image);
  // A picture from a normal and a double-resolution bitmap (either may be null). The point
  // size is the 1x pixel size (the 2x pixel size when only that one is given); the 2x bitmap
  // is a representation declared at half its pixel size (144 dpi), followed by the 1x one.
  // With neither: logs "DKPicture.constructor no Normal Resolution image.".
  virtual void constructor(const gfx::Bitmap* normal, const gfx::Bitmap* doubled);

  // One representation; point size = pixel size.
  static DKPicturePtr initWithCGImageRef(const gfx::Bitmap& bitmap, gfx::ImageResolution dpi = {});
  // A valid picture of that point size without representations.
  static DKPicturePtr initWithSize(int width, int height);
  // The artwork named `name` (trailing extension removed): <artwork folder>/<name>.svg, else
  // .png, with its drawings for the pixel grid of small sizes when the folder has them
  // (16/<name>.svg, 32/<name>.svg), which are drawn at their own size and at twice it. Names
  // are matched exactly; a name that is empty or holds a path separator or ".." gives nil, as
  // does missing artwork.
  static DKPicturePtr imageNamed(std::string_view name);
  // The artwork named by a four-character file type code; quotes around it are removed.
  static DKPicturePtr initWithClassicIcon(std::string_view code);
  // The artwork folder standing in for the system's icon resources: the file itself when it
  // exists there (any format open() reads), else the artwork of its name without extension.
  // Logs "DKPicture.coreTypesIcon Core Types resources were not found." when the folder is
  // missing, or `DKPicture.coreTypesIcon "<path>" was not found.` when the file is.
  static DKPicturePtr coreTypesIcon(std::string_view fileName);
  // A picture from a file: PNG, JPEG, TIFF (every page a representation), SVG (a vector) and
  // whatever registered openers read. Point size: the first representation's pixel size at
  // its resolution (a 256-pixel 144 dpi PNG is 128 points). Nil when unreadable.
  static DKPicturePtr open(const std::string& path);
  // The same from bytes already read; `path` only informs openers.
  static DKPicturePtr openData(std::span<const std::uint8_t> bytes, const std::string& path = {});

  // Readers for more formats (the icon file module adds .icns and .ico through
  // installCoreServices; opening either without its opener throws std::logic_error). An opener
  // returns a picture with all the sizes in the file, or nil. A null opener removes the
  // registration.
  using Opener =
      std::function<DKPicturePtr(std::span<const std::uint8_t> bytes, const std::string& path)>;
  static void registerOpener(gfx::ImageFormat format, Opener opener);

  // The folder holding "artwork/". Default: $SIGILCRAFT_RESOURCES, else the source tree's
  // resources folder. An empty path restores the default.
  static void setResourceFolder(const std::string& folder);
  static std::string resourceFolder();
  static std::string artworkFolder(); // resourceFolder() + "/artwork"
  // Names (without extension) of the SVG and PNG artwork in the artwork folder, sorted, each
  // once.
  static std::vector<std::string> artworkNames();

  // Shorthands for DensityKit4::GetDataWithOptions and DensityKit4::saveWithOptions.
  static std::optional<gfx::ByteBuffer> GetDataWithOptions(const DKPicture& picture,
                                                           std::string_view typeIdentifier,
                                                           const DictionaryPtr& options);
  static bool saveWithOptions(const DKPicture& picture, const std::string& path,
                              std::string_view typeIdentifier, const DictionaryPtr& options);

  // --- Queries.
  virtual float width() const { return float(mySize.width); }
  virtual float height() const { return float(mySize.height); }
  virtual bool isValid() const { return mNSImageRef != nullptr; }
  virtual void setSize(int width, int height);
  // Fits the point size inside width x height keeping proportions (no change while the point
  // size is zero).
  virtual void scaleToSize(int width, int height);
  // Pixel sizes of the representations, in order.
  std::vector<DKPixelSize> availableSizes() const;
  DKPixelSize maximumPixelSize() const;
  // True when drawing at that device pixel size uses a drawing made for the pixel grid.
  bool drawsForPixelGrid(int pixelWidth, int pixelHeight) const;
  const std::vector<DKPictureRep>& representations() const;

  // The resolution used when encoding: the one set, else that of the representation at
  // maximumPixelSize, else 72 dpi.
  gfx::ImageResolution resolution() const;
  void setResolution(std::optional<gfx::ImageResolution> dpi) { mResolution = dpi; }

  int drawingMode() const { return mdrawingMode; }
  // 1 starts an empty host representation cache, 0 drops it.
  void setDrawingMode(int mode);
  // Keys ("128x128") of the cached host representations, sorted.
  std::vector<std::string> hostRepKeys() const;

  // The picture rendered at width x height pixels (-1: the point size); nil when invalid or
  // when the size cannot be made.
  virtual std::optional<gfx::Bitmap> pictureValue(int width = -1, int height = -1) const;
  // Drawing mode 1: the cached rendering at that pixel size, made on first request. In mode
  // 0 a fresh rendering that is not kept. Null when invalid.
  virtual std::shared_ptr<const gfx::Bitmap> getMatchingHostRep(int width, int height);

  // --- Drawing.
  // Draws into `contextRect` (context coordinates, y up), source-over at `fraction`, with the
  // representation best matching the rectangle's device pixel size. `source`, in points from
  // the top-left (null: everything), picks part of the picture. `scalingMode` is the
  // interpolation of the caller's rendering (gfx::InterpolationQuality numbers: 1 none for
  // fast drawing, 3 high for pictures being built); 0 keeps the graphics' own. In high
  // quality (asked, or the graphics' own) a bitmap being enlarged is resampled smoothly
  // (bicubic) to the device pixels it covers. `draft` (the editor's frames while the user
  // drags): a whole vector may be drawn from a rasterisation of a close size, stretched.
  void drawInRect(gfx::Graphics& graphics, const gfx::Rect& contextRect,
                  const gfx::Rect* source = nullptr, double fraction = 1.0, int scalingMode = 0,
                  bool draft = false) const;

private:
  const DKPictureRep* bestRep(int pixelWidth, int pixelHeight) const;

  std::shared_ptr<const Image> mNSImageRef;
  DKPixelSize mySize;
  int mdrawingMode = kDrawDirect;
  std::optional<gfx::ImageResolution> mResolution;

  mutable std::mutex mHostRepsMutex;
  std::map<std::string, std::shared_ptr<const gfx::Bitmap>> hostReps; // guarded
};
