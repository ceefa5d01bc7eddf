#pragma once

#include "base/diag.h"
#include "iconfile/iconReader.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// What the fuzz targets share: quiet diagnostics, and the icon-file readers driven the same way.
namespace fuzzSupport {

// Diagnostics are expected on every bad input; printing them would only slow the fuzzer.
inline void discardDiagnostics() {
  class DiscardingSink final : public diag::Sink {
  public:
    void write(std::string_view) override {}
  };
  static DiscardingSink sink;
  diag::setSink(&sink);
}

// Reads the bytes with one of iconReader's readers and decodes every element it found, within
// the file's budget as the commands do.
using IconFileReader = std::shared_ptr<iconReader> (*)(std::span<const std::uint8_t>,
                                                       std::vector<std::string>&);
inline void decodeEveryElement(std::span<const std::uint8_t> bytes, IconFileReader read) {
  // The budget allows tens of millions of pixels, seconds of decoding under the sanitizers;
  // a run stops at a quarter of a million (a 512 px element) so that the fuzzer tries many
  // inputs a second: the decoders' own code does the same for every size (a 30-minute run
  // with four million pixels a run managed 2,158 inputs).
  constexpr std::uint64_t kPixelsPerRun = std::uint64_t(1) << 18;
  std::vector<std::string> errors;
  std::uint64_t pixels = 0;
  if (const auto reader = read(bytes, errors))
    for (const IconElementPtr& element : reader->elements) {
      pixels += IconDecodeBudget::declaredPixels(*element);
      if (pixels > kPixelsPerRun)
        break;
      reader->decodedPicture(*element);
    }
}

} // namespace fuzzSupport
