// The .icns reader and every element decoder behind it (run-length channels, masks, PNG,
// JPEG 2000); the first byte also drives the channel decoder directly at every type size.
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
  if (const auto reader = iconReader::readICNSData(bytes, errors)) {
    for (const IconElementPtr& element : reader->elements)
      IconIO::pictureValue(*element);
  }
  if (size > 1) {
    static constexpr int kSides[] = {16, 18, 32, 48, 128, 256};
    const int n = kSides[data[0] % 6];
    const auto rest = bytes.subspan(1);
    const std::size_t half = rest.size() / 2;
    IconIO::decomposeByteRunData(rest, std::nullopt, n, n == 18 ? "icsb" : "is32");
    IconIO::decomposeByteRunData(rest.first(half), rest.subspan(half), n, "it32");
  }
  return 0;
}
