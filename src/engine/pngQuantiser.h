#pragma once

#include "base/Error.h"
#include "base/Value.h"
#include "codec/ImageCodec.h"

#include <filesystem>

// Reduces built pictures to palette PNGs of at most 256 colours (libimagequant, in the
// process: the settings of its command-line quantiser, so a picture gives the same pixels and
// palette as that tool would write). Safe to use from several threads at once; each call
// quantises on the calling thread alone.
class pngQuantiser {
public:
  pngQuantiser() = default;
  // A quantisation whose quality (0 to 100) would fall below `minimumQuality` fails instead.
  explicit pngQuantiser(int minimumQuality);

  // The picture reduced to a palette (translucent colours first) and one index per pixel.
  // Fails (with the quantiser's reason) on an empty bitmap or below the minimum quality.
  Result<gfx::IndexedImage> quantise(const gfx::Bitmap& bitmap) const;
  // quantise, then encoded as a palette PNG with the resolution and text of `options`.
  Result<Bytes> quantisedPNG(const gfx::Bitmap& bitmap, gfx::PNGEncodeOptions options) const;

  // The picture with its colours (alpha included) reduced to at most 256 but kept as straight
  // RGBA, not a palette: every PNG reader decodes such data exactly, where some lose a
  // palette's transparency. Aims at `quality` (0 to 100) with as few colours as reach it,
  // without dithering, so that flat areas stay flat and deflate well; fails below the
  // minimum quality, or below `quality` - 15 when no minimum is set.
  Result<gfx::StraightImage> reducedColours(const gfx::Bitmap& bitmap, int quality) const;

  // Compresses the PNG file in place, keeping its resolution and "Software" text. True when
  // the file was replaced by the quantised version; otherwise it is left as it was and the
  // reason is logged.
  bool compressPNGFile(const std::filesystem::path& file) const;
  // The quantised bytes, or the input unchanged when anything fails.
  Bytes compressPNGData(const Bytes& png) const;

  // The compression of palette images: no row filter, zlib's best level at memory level 5.
  // Measured on the built icon sets, this is smaller than any other filter, strategy or
  // memory level for palette data, and it is what the command-line quantiser writes.
  static gfx::PNGCompression paletteCompression();

private:
  int mminimumQuality = 0;
};
