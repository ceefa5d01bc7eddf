#include "cli/output.h"

#include "base/atomicWrite.h"
#include "codec/ImageCodec.h"

#include <ostream>

bool writePNG(const gfx::Bitmap& bitmap, const std::string& path, double dpi, std::ostream& err) {
  gfx::PNGEncodeOptions options;
  options.dpi = {dpi, dpi};
  const auto data = gfx::encodePNG(bitmap, options);
  if (!data) {
    err << "sigilcraft: cannot encode '" << path << "' as PNG\n";
    return false;
  }
  if (const auto written = writeFileAtomically(path, *data); !written) {
    err << "sigilcraft: cannot write '" << path << "': " << written.error().message << "\n";
    return false;
  }
  return true;
}
