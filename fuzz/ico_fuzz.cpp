// The .ico reader and the entry decoder (bitmaps of every depth, palettes, AND masks,
// PNG-in-ICO); the bytes are also decoded directly as one entry.
#include "fuzzSupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzSupport::discardDiagnostics();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  fuzzSupport::decodeEveryElement(bytes, &iconReader::readICOData);
  if (size > 1) {
    microsoftICODataHeader header;
    header.width = 16;
    header.height = 16;
    header.colorCount = data[0];
    IconIO::decomposeMSICO(header, bytes.subspan(1));
  }
  return 0;
}
