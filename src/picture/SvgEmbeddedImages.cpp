/*
 * Refuses an SVG whose data URLs embed pictures too large to decode. check finds each "data:" and
 * passes it to checkDataURL, which decodes the payload, reads the size the picture's header
 * declares and compares it with the Limits; an embedded SVG is scanned by check again, one level
 * deeper. Pixels are summed over all URLs, nested ones included, and the first refusal ends the
 * scan.
 */
#include "picture/SvgEmbeddedImages.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace svgEmbeddedImages {

namespace {

constexpr const char* kWhere = "DKPictureRep.svg";

// The product of the two sides is formed only after each side has passed maxSide.
struct PixelSize {
  std::uint64_t width = 0, height = 0;
};

// Lowers only the text, so `prefix` must be lower case; check passes at - 4 only once at >= 4.
bool startsWithIgnoringCase(std::string_view text, size_t at, std::string_view prefix) {
  if (text.size() - at < prefix.size())
    return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != prefix[i])
      return false;
  return true;
}

// Takes the URL-safe '-' and '_' as well; -1 makes decodePayload skip the character.
int base64Value(char c) {
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+' || c == '-')
    return 62;
  if (c == '/' || c == '_')
    return 63;
  return -1;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  c = char(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

// The payload of one data URL, decoded (base64 or percent-encoded), ending where the
// attribute or CSS value ends.
std::string decodePayload(std::string_view text, size_t at, bool base64) {
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    // A quote, ')' or '<' ends the attribute or CSS url().
    if (c == '"' || c == '\'' || c == ')' || c == '<')
      break;
    if (base64) {
      if (c == '=')
        break;
      const int v = base64Value(c);
      if (v < 0)
        continue; // whitespace and line breaks inside the attribute
      bits = (bits << 6) | unsigned(v);
      if (++count == 4) {
        out.push_back(char((bits >> 16) & 0xFF));
        out.push_back(char((bits >> 8) & 0xFF));
        out.push_back(char(bits & 0xFF));
        bits = 0;
        count = 0;
      }
    } else if (c == '%' && at + 2 < text.size() && hexValue(text[at + 1]) >= 0 &&
               hexValue(text[at + 2]) >= 0) {
      // A '%' with two hex digits becomes one byte; a lone '%' is copied as it is.
      out.push_back(char(hexValue(text[at + 1]) * 16 + hexValue(text[at + 2])));
      at += 2;
    } else {
      out.push_back(c);
    }
  }
  // Two leftover characters hold one byte and three hold two; a single one carries fewer than
  // eight bits and is dropped. For "TWE": bits = 19<<12 | 22<<6 | 4 = 79236, shifted by 6 to
  // 5071104, gives 77 and 97, "Ma".
  if (base64 && count >= 2) {
    bits <<= 6 * (4 - count);
    out.push_back(char((bits >> 16) & 0xFF));
    if (count == 3)
      out.push_back(char((bits >> 8) & 0xFF));
  }
  return out;
}

std::uint64_t bigEndian(std::string_view bytes, size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = 0; i < size; ++i)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + size_t(i)]);
  return value;
}

// The size a PNG, JPEG or GIF declares in its header; nothing for other formats or headers
// that cannot be read.
std::optional<PixelSize> declaredSize(std::string_view data) {
  // PNG: the IHDR chunk's width and height sit at bytes 16 and 20.
  if (data.size() >= 24 && data.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8))
    return PixelSize{bigEndian(data, 16, 4), bigEndian(data, 20, 4)};
  if (data.size() >= 10 && (data.substr(0, 6) == "GIF87a" || data.substr(0, 6) == "GIF89a"))
    return PixelSize{std::uint64_t(static_cast<unsigned char>(data[6]) |
                                   (static_cast<unsigned char>(data[7]) << 8)),
                     std::uint64_t(static_cast<unsigned char>(data[8]) |
                                   (static_cast<unsigned char>(data[9]) << 8))};
  // JPEG: walks the marker segments to the first start-of-frame, whose segment holds the height at
  // +5 and the width at +7.
  if (data.size() >= 4 && static_cast<unsigned char>(data[0]) == 0xFF &&
      static_cast<unsigned char>(data[1]) == 0xD8) {
    size_t at = 2;
    while (at + 4 <= data.size()) {
      if (static_cast<unsigned char>(data[at]) != 0xFF)
        return std::nullopt;
      const unsigned marker = static_cast<unsigned char>(data[at + 1]);
      if (marker == 0xFF) {
        ++at; // fill byte
        continue;
      }
      // SOI, TEM and the restart markers carry no length field.
      if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
        at += 2;
        continue;
      }
      const std::uint64_t length = bigEndian(data, at + 2, 2);
      // C4, C8 and CC lie in the range but are not frame headers.
      const bool frame =
          marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (frame) {
        if (at + 9 > data.size())
          return std::nullopt;
        return PixelSize{bigEndian(data, at + 7, 2), bigEndian(data, at + 5, 2)};
      }
      // The length counts its own two bytes; below 2 the walk would not move forward.
      if (length < 2)
        return std::nullopt;
      at += 2 + size_t(length);
    }
  }
  return std::nullopt;
}

Result<std::uint64_t> check(std::string_view text, const Limits& limits, int nesting);

// One data URL at `at` (just past "data:"): its declared pixels, or why it is refused.
Result<std::uint64_t> checkDataURL(std::string_view text, size_t at, const Limits& limits,
                                   int nesting) {
  // No comma within 256 characters means the "data:" was not a URL header, so it counts as 0
  // pixels rather than being refused.
  const size_t comma = text.find(',', at);
  if (comma == std::string_view::npos || comma - at > 256)
    return std::uint64_t(0); // no data URL after all
  std::string header(text.substr(at, comma - at));
  std::transform(header.begin(), header.end(), header.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  if (header.rfind("image/", 0) != 0)
    return std::uint64_t(0); // fonts, text and the like are not decoded into pixels
  const std::string payload =
      decodePayload(text, comma + 1, header.find(";base64") != std::string::npos);
  // The outer file is nesting 0, so SVGs inside SVGs are followed two levels down and a third
  // level is refused; the nested total stands for this SVG's pixels.
  if (header.rfind("image/svg", 0) == 0) {
    if (nesting >= 2)
      return Error{ErrorCode::Unsupported, kWhere, "pictures nested too deeply in SVG"};
    return check(payload, limits, nesting + 1);
  }
  const auto size = declaredSize(payload);
  if (!size)
    return Error{ErrorCode::Unsupported, kWhere,
                 "an embedded picture whose size cannot be read (" + header + ")"};
  // With the default maxSide of 16384 the product is at most 268,435,456.
  if (size->width > limits.maxSide || size->height > limits.maxSide)
    return Error{ErrorCode::TooLarge, kWhere,
                 "an embedded picture of " + std::to_string(size->width) + " x " +
                     std::to_string(size->height) + " pixels (at most " +
                     std::to_string(limits.maxSide) + " a side)"};
  return size->width * size->height;
}

Result<std::uint64_t> check(std::string_view text, const Limits& limits, int nesting) {
  std::uint64_t total = 0;
  // Any ':' preceded by "data" in any case starts a candidate, e.g.
  // src="DATA:image/png;base64,...".
  for (size_t at = 0; (at = text.find(':', at)) != std::string_view::npos; ++at) {
    if (at < 4 || !startsWithIgnoringCase(text, at - 4, "data"))
      continue;
    const auto pixels = checkDataURL(text, at + 1, limits, nesting);
    if (!pixels)
      return pixels.error();
    total += *pixels;
    // Checked after each picture: three 4000 x 4000 PNGs make 48,000,000 pixels, past the default
    // 40,000,000, so the third refuses the file.
    if (total > limits.maxTotalPixels)
      return Error{ErrorCode::TooLarge, kWhere,
                   "embedded pictures of more than " + std::to_string(limits.maxTotalPixels) +
                       " pixels in all"};
  }
  return total;
}

} // namespace

// Views the bytes as characters without copying.
Result<std::uint64_t> checkEmbeddedImages(std::span<const std::uint8_t> svg, const Limits& limits) {
  return check({reinterpret_cast<const char*>(svg.data()), svg.size()}, limits, 0);
}

} // namespace svgEmbeddedImages
