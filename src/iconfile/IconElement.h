#pragma once

#include "base/Value.h"
#include "iconfile/IconPicture.h"
#include "iconfile/microsoftICODataHeader.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct IconSize {
  int width = 0;
  int height = 0;
  bool operator==(const IconSize&) const = default;
};

// Run-length-encoded colour channels of an ICNS element and, when it has one, its 8-bit mask.
struct ICNSRLEPair {
  Bytes colour;
  std::optional<Bytes> mask;
  bool operator==(const ICNSRLEPair&) const = default;
};

// The element dictionary as a typed record. Each optional field stands for the key named in
// its comment; an empty optional (or null picture) is an absent key.
struct IconElement {
  Value identifier;                   // "identifier": text, or a number from .ico files
  std::optional<IconSize> size;       // "size"
  std::optional<int> dpi;             // "dpi"
  std::optional<Bytes> pngData;       // "pngData"
  IconPicturePtr hostPicture;         // hostPicture
  std::optional<ICNSRLEPair> ICNSRLE; // "ICNSRLE"
  std::optional<Bytes> ICO32BMP;      // "ICO32BMP"
  std::optional<microsoftICODataHeader> icoHeader; // "icoHeader"
  std::optional<Bytes> dataImageOnly;              // "dataImageOnly"
  std::optional<Bytes> dataMaskOnly;               // "dataMaskOnly"
  // Read from the dark-appearance set nested in an .icns file: the same types again, for
  // dark mode. Look-ups by identifier pass over these.
  bool dark = false;

  // The identifier as look-ups compare it: a text as is, a number in decimal.
  std::string identifierText() const;
  // Whether the key is present; unknown keys are never present.
  bool has(std::string_view key) const;
  // Removes the key when present; unknown keys are ignored.
  void remove(std::string_view key);
};

using IconElementPtr = std::shared_ptr<IconElement>;

namespace IconElementKey {
inline constexpr std::string_view identifier = "identifier";
inline constexpr std::string_view size = "size";
inline constexpr std::string_view dpi = "dpi";
inline constexpr std::string_view pngData = "pngData";
inline constexpr std::string_view hostPicture = "hostPicture";
inline constexpr std::string_view ICNSRLE = "ICNSRLE";
inline constexpr std::string_view ICO32BMP = "ICO32BMP";
inline constexpr std::string_view icoHeader = "icoHeader";
inline constexpr std::string_view dataImageOnly = "dataImageOnly";
inline constexpr std::string_view dataMaskOnly = "dataMaskOnly";
} // namespace IconElementKey
