// The .ico reader and the entry decoder (bitmaps of every depth, palettes, AND masks,
// PNG-in-ICO); the bytes are also decoded directly as one entry.
#include "base/diag.h"
#include "iconfile/iconReader.h"

#include <cstddef>
#include <cstdint>

namespace {
// Diagnostics are expected on every bad input; printing them would only slow the fuzzer.
class DiscardingSink final : public diag::Sink {
public:
  void write(std::string_view) override {}
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static DiscardingSink sink;
  diag::setSink(&sink);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  std::vector<std::string> errors;
  if (const auto reader = iconReader::readICOData(bytes, errors)) {
    for (const IconElementPtr& element : reader->elements)
      IconIO::pictureValue(*element);
  }
  if (size > 1) {
    microsoftICODataHeader header;
    header.width = 16;
    header.height = 16;
    header.colorCount = data[0];
    IconIO::decomposeMSICO(header, bytes.subspan(1));
  }
  return 0;
}
