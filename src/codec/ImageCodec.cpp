#include "codec/ImageCodec.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace gfx {

namespace {

bool startsWith(std::span<const std::uint8_t> bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() &&
         std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

// SVG is text: after an optional byte order mark and white space it begins with markup, and
// the root "<svg" element shows up within the first few kilobytes (after any XML declaration,
// comments and document type).
bool looksLikeSVG(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kWindow = 4096;
  std::string_view text(reinterpret_cast<const char*>(bytes.data()),
                        std::min(bytes.size(), kWindow));
  if (text.starts_with("\xEF\xBB\xBF"))
    text.remove_prefix(3);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || text[first] != '<')
    return false;
  const std::size_t svg = text.find("<svg");
  if (svg == std::string_view::npos || svg + 4 >= text.size())
    return svg != std::string_view::npos && svg + 4 == text.size();
  const char after = text[svg + 4];
  return after == ' ' || after == '>' || after == '\t' || after == '\r' || after == '\n' ||
         after == '/';
}

} // namespace

ImageFormat sniffImageFormat(std::span<const std::uint8_t> bytes) {
  using namespace std::string_view_literals;
  if (startsWith(bytes, "\x89PNG\r\n\x1a\n"sv))
    return ImageFormat::png;
  if (startsWith(bytes, "II*\0"sv) || startsWith(bytes, "MM\0*"sv) ||
      startsWith(bytes, "II+\0"sv) || startsWith(bytes, "MM\0+"sv))
    return ImageFormat::tiff;
  if (startsWith(bytes, "\xFF\xD8\xFF"sv))
    return ImageFormat::jpeg;
  if (startsWith(bytes, "GIF87a"sv) || startsWith(bytes, "GIF89a"sv))
    return ImageFormat::gif;
  if (startsWith(bytes, "\0\0\0\x0CjP  \r\n\x87\n"sv) || startsWith(bytes, "\xFF\x4F\xFF\x51"sv))
    return ImageFormat::jpeg2000;
  if (startsWith(bytes, "icns"sv))
    return ImageFormat::icns;
  // Reserved 0, type 1 (icon), and at least one image.
  if (startsWith(bytes, "\0\0\1\0"sv) && bytes.size() >= 6 && (bytes[4] != 0 || bytes[5] != 0))
    return ImageFormat::ico;
  if (startsWith(bytes, "BM"sv) && bytes.size() >= 14)
    return ImageFormat::bmp;
  if (looksLikeSVG(bytes))
    return ImageFormat::svg;
  return ImageFormat::unknown;
}

} // namespace gfx
