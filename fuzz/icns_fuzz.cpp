// The .icns reader and every element decoder behind it (run-length channels, masks, PNG,
// JPEG 2000); the first byte also drives the channel decoder directly at every type size.
#include "fuzzSupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzSupport::discardDiagnostics();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  fuzzSupport::decodeEveryElement(bytes, &iconReader::readICNSData);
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
