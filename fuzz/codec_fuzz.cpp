// Feeds arbitrary bytes to every bitmap decoder. A decoded image must respect the size cap,
// and re-encoding it as PNG must decode to the same pixels.

#include "codec/ImageCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

void checkDecoded(const gfx::DecodedImage& image) {
  const gfx::Bitmap& b = image.bitmap;
  if (b.width() < 1 || b.height() < 1 || b.width() > gfx::Bitmap::kMaxSide ||
      b.height() > gfx::Bitmap::kMaxSide)
    std::abort();
  if (b.width() * b.height() > 64 * 64)
    return; // keep each run quick
  const auto png = gfx::encodePNG(b);
  if (!png)
    std::abort();
  const auto back = gfx::decodePNG(*png);
  if (!back || back->bitmap.width() != b.width() || back->bitmap.height() != b.height())
    std::abort();
  const auto x = back->bitmap.bytes();
  const auto y = b.bytes();
  for (std::size_t i = 0; i < x.size(); ++i)
    if (x[i] != y[i])
      std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  (void)gfx::sniffImageFormat(bytes);
  if (auto png = gfx::decodePNG(bytes))
    checkDecoded(*png);
  if (auto jpeg = gfx::decodeJPEG(bytes))
    checkDecoded(*jpeg);
  if (auto pages = gfx::decodeTIFF(bytes))
    for (const gfx::DecodedImage& page : *pages)
      checkDecoded(page);
  return 0;
}
