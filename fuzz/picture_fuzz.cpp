// Opens arbitrary bytes as a picture the way a document's images and logos are opened: every
// format DKPicture reads, SVG (with the checks of the pictures it embeds) and the .icns and
// .ico openers. A picture that opens must draw at a small size.
// Seeds: tests/data/iconfile, tests/data/render, resources/artwork and the icon files of the
// hostile-input tests; fuzz/make_seeds.py writes them all.

#include "fuzzSupport.h"
#include "iconfile/iconPictureOpener.h"
#include "picture/DKPicture.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzSupport::discardDiagnostics();
  registerIconFileOpeners();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const DKPicturePtr picture = DKPicture::openData({data, size});
  if (picture && picture->isValid())
    (void)picture->pictureValue(16, 16);
  return 0;
}
