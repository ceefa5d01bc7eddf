/*
 * Keeps one table of the file types the application knows, built on first use, and works out a
 * file's type identifier from its first bytes or, failing that, its extension. The accessors find
 * records by name in that table. A name missing from the table therefore throws at run time rather
 * than failing to compile. typeIdentifierForFile tries content before extensions, so a misnamed
 * file still reads as what it holds.
 */
#include "iconfile/iconFileTypes.h"

#include "base/readFile.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Order matters: typeIdentifierForFile returns the first record whose extension matches the path.
std::vector<FileTypeRecord> makeRecords() {
  const std::string prefix(iconFileTypes::kMakerPrefix);
  return {
      {"iconset", "Iconset", "iconset", "", "", false, "public.folder", "com.apple.iconset"},
      {"icns", "ICNS file", "icns", "icns", "", false, "public.image", "com.apple.icns"},
      {"Png", "PNG image", ".png", "PNGf", "ogle", false, "public.image", "public.png"},
      {"ImageXTiff", "TIFF image", ".tif;.tiff", "TIFF", "ogle", false, "public.image",
       "public.tiff"},
      {"sigilcraft", "Sigilcraft document", "sigilcraft", "SGCD", "", true,
       "public.dictionary, com.apple.package", prefix + ".sigilcraftDocument"},
      {"Any", "special/any", "", "????", "????", false, "", ""},
      {"anyImage", "Any Image", "", "", "", false, "public.image", ""},
      {"CustomIconSet", "Sigilcraft Icon Set", ".sigilcraftSet", "", "", true, "public.data",
       prefix + ".sigilcraftIconSet"},
      {"WindowsIconFile", "Windows Icon File", "ico", "", "", false, "public.image",
       "com.microsoft.ico"},
  };
}

const FileTypeRecord& byName(std::string_view name) {
  for (const FileTypeRecord& r : iconFileTypes::all())
    if (r.name == name)
      return r;
  // Reached only when an accessor names a record the table lacks.
  throw std::logic_error("no file type record " + std::string(name));
}

} // namespace

std::vector<std::string> FileTypeRecord::extensionList() const {
  std::vector<std::string> out;
  std::size_t start = 0;
  // Using <= lets the last piece, after the final ';' or with no ';' at all, be read. For example
  // ".tif;.tiff" gives "tif" then "tiff", and the empty pieces from ";;" or a trailing ';' are
  // dropped.
  while (start <= extensions.size()) {
    const std::size_t end = std::min(extensions.find(';', start), extensions.size());
    std::string_view ext(extensions.data() + start, end - start);
    if (!ext.empty() && ext.front() == '.')
      ext.remove_prefix(1);
    if (!ext.empty())
      out.emplace_back(ext);
    start = end + 1;
  }
  return out;
}

bool FileTypeRecord::matchesExtension(const std::filesystem::path& file) const {
  std::string ext = file.extension().string();
  if (ext.empty())
    return false;
  // The path's extension keeps its full stop, so the stop is cut before comparing: "a.ICO" gives
  // "ico".
  ext = lower(ext.substr(1));
  for (const std::string& e : extensionList())
    if (lower(e) == ext)
      return true;
  return false;
}

const std::vector<FileTypeRecord>& iconFileTypes::all() {
  // A function-local static is built once, even when first calls run at the same time, and the
  // references handed out stay valid for the rest of the program.
  static const std::vector<FileTypeRecord> records = makeRecords();
  return records;
}

const FileTypeRecord& iconFileTypes::iconset() {
  return byName("iconset");
}
const FileTypeRecord& iconFileTypes::icns() {
  return byName("icns");
}
const FileTypeRecord& iconFileTypes::sigilcraft() {
  return byName("sigilcraft");
}
const FileTypeRecord& iconFileTypes::anyImage() {
  return byName("anyImage");
}
const FileTypeRecord& iconFileTypes::WindowsIconFile() {
  return byName("WindowsIconFile");
}

std::string iconFileTypes::typeIdentifierForData(std::span<const std::uint8_t> head) {
  const auto starts = [&](std::initializer_list<std::uint8_t> prefix) {
    return head.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), head.begin());
  };
  // The four-byte magic is compared without letter case, as readICNSData also accepts it.
  if (head.size() >= 4 &&
      lower(std::string_view(reinterpret_cast<const char*>(head.data()), 4)) == "icns")
    return icns().UTI;
  // An .ico file starts with a zero reserved word and a type word of 1, both little-endian.
  if (starts({0, 0, 1, 0}))
    return WindowsIconFile().UTI;
  if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}))
    return byName("Png").UTI;
  if (starts({'I', 'I', 42, 0}) || starts({'M', 'M', 0, 42}))
    return byName("ImageXTiff").UTI;
  return {};
}

std::string iconFileTypes::typeIdentifierForFile(const std::filesystem::path& file) {
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec))
    return iconset().matchesExtension(file) ? iconset().UTI : std::string();
  if (const auto head = fileRead::readRegularFilePrefix(file, 8)) {
    const std::string byContent = typeIdentifierForData(*head);
    if (!byContent.empty())
      return byContent;
  }
  // Records without an identifier, such as the any-type entries, are never returned. The iconset
  // record is passed over so that a plain file named *.iconset is not given the folder type.
  for (const FileTypeRecord& r : all())
    if (!r.UTI.empty() && r.name != "iconset" && r.matchesExtension(file))
      return r.UTI;
  return {};
}
