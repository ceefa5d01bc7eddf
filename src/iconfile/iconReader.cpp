/*
 * Reads .icns and .ico data into IconIO's element list, keeping each element's stored bytes and
 * leaving pixels to be decoded on request by decodedPicture. The file readers load the whole file
 * under a size cap and pass the bytes on to the data readers. readICNSData walks the chunks
 * through readICNSChunks, which files images with fileICNSChunk and goes one level down into the
 * nested dark-appearance set. readICOData reads the directory and appends entries through
 * setMSICOElement. Chunk counts, entry counts and copied bytes are capped while reading, and
 * decoded pixels are capped per reader by decodeBudget.
 */
#include "iconfile/iconReader.h"

#include "base/diag.h"
#include "base/readFile.h"
#include "iconfile/iconFileTypes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <unistd.h>

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  // Characters go through unsigned char because std::tolower is undefined for negative values
  // other than EOF.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Digits grouped by thousands with commas.
std::string groupedNumber(std::uint64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit that has a multiple of three digits after it. For 1234567 (7
    // digits) that is before indices 1 and 4, giving "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0)
      out += ',';
    out += digits[i];
  }
  return out;
}

std::string hexBytes(std::span<const std::uint8_t> bytes) {
  std::string out;
  char two[3];
  for (std::uint8_t b : bytes) {
    // Two upper-case hex digits plus the terminator fill the three-byte buffer.
    std::snprintf(two, sizeof two, "%02X", b);
    out += two;
  }
  return out;
}

// The whole file, or nothing when it cannot be read, is no regular file (opening never blocks
// on a FIFO or device) or is larger than the cap.
std::optional<Bytes> readWholeFile(const std::filesystem::path& file, std::string_view who) {
  auto bytes = fileRead::readRegularFile(file, iconReader::kMaxFileSize);
  if (!bytes) {
    // Only an oversized file is logged here; callers report every failure with the same generic
    // open error.
    if (bytes.error().code == ErrorCode::TooLarge)
      diag::log(std::string(who) + " the file is larger than " +
                groupedNumber(iconReader::kMaxFileSize) + " bytes.");
    return std::nullopt;
  }
  return std::move(*bytes);
}

// Colour type of a mask type, or empty.
std::string_view colourTypeOfMask(std::string_view type) {
  // Maps each 8-bit mask type to the 24-bit colour type it masks, so a mask chunk is filed under
  // its colour's identifier.
  if (type == "s8mk")
    return "is32";
  if (type == "l8mk")
    return "il32";
  if (type == "h8mk")
    return "ih32";
  if (type == "t8mk")
    return "it32";
  if (type == "x8mk")
    return "ix32";
  return {};
}

std::string tooManyImages(std::uint64_t count) {
  // When the count passed is the cap itself, as the chunk reader does because it stops counting
  // there, the text says "more than" the cap. A larger declared count is shown exactly.
  return replaceToken(replaceToken(localized(iconReader::kErrorTooManyImages), "_count",
                                   count > IconDecodeBudget::kMaxEntries
                                       ? groupedNumber(count)
                                       : "more than " + groupedNumber(count)),
                      "_limit", groupedNumber(IconDecodeBudget::kMaxEntries));
}

bool startsWith(std::span<const std::uint8_t> data, std::string_view prefix) {
  return data.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), data.begin(),
                    [](char c, std::uint8_t b) { return static_cast<unsigned char>(c) == b; });
}

// A chunk type as people can read it: quoted, with bytes outside printable ASCII in hex
// ("\xFD"); without quotes when `quoted` is false.
std::string printableType(std::string_view type, bool quoted = true) {
  std::string out;
  char hex[5];
  for (const char c : type) {
    const auto u = static_cast<unsigned char>(c);
    // Backslash and double quote are escaped as well, so they cannot be confused with the quotes
    // around the text. Each escape takes four characters plus the terminator, which fills the
    // five-byte buffer.
    if (u < 0x20 || u >= 0x7F || c == '\\' || c == '"') {
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    } else {
      out += c;
    }
  }
  return quoted ? "\"" + out + "\"" : out;
}

bool isColourType(std::string_view type) {
  return type == "is32" || type == "il32" || type == "ih32" || type == "it32" || type == "ix32";
}

} // namespace

std::shared_ptr<iconReader> iconReader::readFile(const std::filesystem::path& file,
                                                 std::string_view typeIdentifier, Alert* alert) {
  std::vector<std::string> errors;
  std::shared_ptr<iconReader> reader;
  // Readability is checked before the type, so an unreadable file gets the access-rights text
  // whatever its type. A type identifier that is neither icon type leaves reader null with no
  // error text, and the alert then gets an empty informative text.
  if (::access(file.c_str(), R_OK) != 0) {
    errors.push_back(replaceToken(localized(kErrorCantRead), "_appName", kAppName));
  } else if (typeIdentifier == iconFileTypes::icns().UTI) {
    reader = readICNSFile(file, errors);
  } else if (typeIdentifier == iconFileTypes::WindowsIconFile().UTI) {
    reader = readICOFile(file, errors);
  }
  if (reader) {
    // Set only on success, to the identifier the caller passed.
    reader->originalFormat = std::string(typeIdentifier);
    return reader;
  }
  if (alert) {
    alert->message = replaceToken(localized(kErrorHeader), "_fileName", file.filename().string());
    alert->informativeText.clear();
    // The errors are joined one per line, with no trailing newline.
    for (std::size_t i = 0; i < errors.size(); ++i)
      alert->informativeText += (i ? "\n" : "") + errors[i];
    alert->buttonCaption = localized(kAlertButton);
  }
  return nullptr;
}

std::shared_ptr<iconReader> iconReader::readICNSFile(const std::filesystem::path& file,
                                                     std::vector<std::string>& errors) {
  // An unreadable, irregular or oversized file becomes the generic open error; the oversize reason
  // only goes to the log.
  const auto bytes = readWholeFile(file, "iconReader.readICNSFile");
  if (!bytes) {
    errors.push_back(localized(kErrorFailedToOpenTheFile));
    return nullptr;
  }
  return readICNSData(*bytes, errors);
}

std::shared_ptr<iconReader> iconReader::readICOFile(const std::filesystem::path& file,
                                                    std::vector<std::string>& errors) {
  const auto bytes = readWholeFile(file, "iconReader.readICOFile");
  if (!bytes) {
    errors.push_back(localized(kErrorFailedToOpenTheFile));
    return nullptr;
  }
  return readICOData(*bytes, errors);
}

std::shared_ptr<iconReader> iconReader::readICNSData(std::span<const std::uint8_t> data,
                                                     std::vector<std::string>& errors) {
  ByteReader in(data);
  const auto magic = in.readFourCC();
  if (!magic || !equalsIgnoringCase(*magic, "icns")) {
    errors.push_back(localized(kErrorIsntAICNSFile));
    return nullptr;
  }
  auto reader = std::make_shared<iconReader>();
  const auto declared = in.readU32BE();
  // A mismatched or missing length is only logged, and reading continues within the bytes present.
  // A missing length gives an end of 0, so no chunks are read and the reader comes back empty.
  if (!declared || *declared != data.size())
    diag::log("iconReader.readICNSFile file lengths do not match, proceeding with caution.");
  // A declared length past the data stops at the end of the data.
  const std::uint64_t end = std::min<std::uint64_t>(declared.value_or(0), data.size());
  // One counter spans the whole file, so the chunks of the nested dark set count toward the same
  // cap.
  std::size_t chunks = 0;
  if (!reader->readICNSChunks(in, end, false, chunks, errors))
    return nullptr;
  return reader;
}

bool iconReader::readICNSChunks(ByteReader& in, std::uint64_t end, bool dark, std::size_t& chunks,
                                std::vector<std::string>& errors) {
  while (in.position() < end) {
    // The cap is checked before a chunk is read, so the file is refused on chunk cap + 1.
    // readICNSData then discards everything filed so far.
    if (++chunks > IconDecodeBudget::kMaxEntries) {
      diag::log("iconReader.readICNSFile more than " +
                groupedNumber(IconDecodeBudget::kMaxEntries) + " elements; the file is refused.");
      errors.push_back(tooManyImages(IconDecodeBudget::kMaxEntries));
      return false;
    }
    const auto type = in.readFourCC();
    const auto length = in.readI32BE();
    // A header cut short by the end of the data stops the walk but keeps the chunks already filed.
    if (!type || !length) {
      diag::log("iconReader.readICNSFile corrupted element");
      break;
    }
    // The length includes its own 8-byte header: a length of 8 + n means n bytes of data.
    const std::int64_t dataSize = std::int64_t(*length) - 8;
    // A chunk with no data, or one running past end, is passed over, and the walk goes on from
    // just past its 8-byte header.
    if (dataSize <= 0 || std::uint64_t(in.position()) + std::uint64_t(dataSize) > end) {
      diag::log("iconReader.readICNSFile corrupted element");
      continue;
    }
    const auto chunk = in.take(std::uint64_t(dataSize));
    // These type names are compared without letter case, but the dark-set type below is compared
    // exactly.
    if (equalsIgnoringCase(*type, "TOC "))
      continue; // lists the chunks that follow; nothing of its own
    if (equalsIgnoringCase(*type, "name") || equalsIgnoringCase(*type, "icnV") ||
        equalsIgnoringCase(*type, "info")) {
      remarks.push_back({Remark::Kind::note, "the " + printableType(*type) + " chunk (" +
                                                 groupedNumber(chunk->size()) +
                                                 " bytes) holds metadata, not an image; skipped"});
      continue;
    }
    if (*type == kDarkSetType) {
      // A whole icon file: its images are the dark-appearance versions of the file's.
      ByteReader nested(*chunk);
      const auto nestedMagic = nested.readFourCC();
      const auto nestedLength = nested.readU32BE();
      // Only one level of nesting is read. A dark set inside the dark set, or a nested header
      // without the magic or a length, gets a warning and is skipped.
      if (dark || !nestedMagic || !equalsIgnoringCase(*nestedMagic, "icns") || !nestedLength) {
        remarks.push_back({Remark::Kind::warning,
                           std::string(dark ? "a dark-appearance set inside the dark-appearance "
                                              "set"
                                            : "the dark-appearance chunk holds no icon set") +
                               " (" + groupedNumber(chunk->size()) + " bytes); skipped"});
        continue;
      }
      // As at the top level, a nested length past the chunk stops at the chunk's end. The nested
      // reader starts after its own 8-byte header.
      const std::uint64_t nestedEnd = std::min<std::uint64_t>(*nestedLength, chunk->size());
      // Too many chunks inside the nested set refuses the whole file.
      if (!readICNSChunks(nested, nestedEnd, true, chunks, errors))
        return false;
      continue;
    }
    fileICNSChunk(*type, *chunk, dark);
  }
  return true;
}

std::shared_ptr<iconReader> iconReader::readICOData(std::span<const std::uint8_t> data,
                                                    std::vector<std::string>& errors) {
  ByteReader in(data);
  const auto reserved = in.readU16LE();
  const auto kind = in.readU16LE();
  if (!reserved || !kind || *reserved != 0 || *kind != 1) {
    errors.push_back(localized(kErrorIsntAICOFile));
    return nullptr;
  }
  auto reader = std::make_shared<iconReader>();
  // A missing count reads as 0 and gives an empty reader. The 16-bit count can still exceed the
  // entry cap, so it is checked before any entry is read.
  const std::uint16_t count = in.readU16LE().value_or(0);
  if (count > IconDecodeBudget::kMaxEntries) {
    diag::log("iconReader.readICOFile the directory declares " + std::to_string(count) +
              " entries; the file is refused.");
    errors.push_back(tooManyImages(count));
    return nullptr;
  }
  // Entries may point at the same bytes; the copies kept may not add up to more than the file.
  std::uint64_t copied = 0;
  for (unsigned i = 0; i < count; ++i) {
    const auto entry = in.take(16);
    if (!entry) {
      diag::log("iconReader.readICOFile the directory of " + std::to_string(count) +
                " entries ends after " + std::to_string(i) + ".");
      break;
    }
    ByteReader e(*entry);
    microsoftICODataHeader h;
    // Each entry is exactly 16 bytes, so these reads cannot run short.
    const std::uint8_t width = *e.readU8();
    const std::uint8_t height = *e.readU8();
    // A width or height byte of 0 stands for 256.
    h.width = width == 0 ? 256 : width;
    h.height = height == 0 ? 256 : height;
    h.colorCount = *e.readU8();
    h.reserved = *e.readU8();
    h.planes = *e.readU16LE();
    h.bitCount = *e.readU16LE();
    h.bytesInRes = *e.readU32LE();
    h.imageOffset = *e.readU32LE();
    // The sum is taken in 64 bits so that offset plus length cannot wrap before it is compared
    // with the file size.
    if (std::uint64_t(h.imageOffset) + h.bytesInRes > data.size()) {
      diag::log("iconReader.readICOFile the data of entry " + std::to_string(i + 1) + " (" +
                std::to_string(h.width) + " x " + std::to_string(h.height) + ") lies outside " +
                "the file: offset " + std::to_string(h.imageOffset) + ", length " +
                std::to_string(h.bytesInRes) + ", file " + std::to_string(data.size()) +
                " bytes; skipped.");
      continue;
    }
    // The running total stops shared bytes from being copied past the file's size. In a 1000-byte
    // file with two 600-byte entries at the same offset, the first makes 600, the second would
    // make 1200, and so it is skipped and its length taken back off.
    copied += h.bytesInRes;
    if (copied > data.size()) {
      diag::log("iconReader.readICOFile the data of entry " + std::to_string(i + 1) +
                " overlaps the entries before it past the file's size; skipped.");
      copied -= h.bytesInRes;
      continue;
    }
    // The entry's bytes are copied into the element, which therefore does not depend on the span.
    reader->setMSICOElement(h, data.subspan(h.imageOffset, h.bytesInRes));
  }
  return reader;
}

void iconReader::setICNSElement(std::string_view type, std::span<const std::uint8_t> data) {
  // Chunks filed one at a time through this entry point always go into the light set.
  fileICNSChunk(type, data, false);
}

void iconReader::fileICNSChunk(std::string_view type, std::span<const std::uint8_t> data,
                               bool dark) {
  // Types without a known size are not treated as images. The log line shows up to the first four
  // bytes in hex and the chunk's length.
  const auto size = knownICNSTypeSize(type);
  if (!size) {
    diag::log(std::string(kUnknownChunkLog) + " \"" + printableType(type, false) + "\" (" +
              hexBytes(data.first(std::min<std::size_t>(4, data.size()))) +
              ") len:" + groupedNumber(data.size()) + " b");
    remarks.push_back({Remark::Kind::warning, "the chunk of unknown type " + printableType(type) +
                                                  " (" + groupedNumber(data.size()) +
                                                  " bytes) is not an image this reader knows; "
                                                  "skipped"});
    return;
  }
  // Colour and mask chunks share an element, looked up among elements of the same appearance by
  // the colour type's identifier. The first match wins; otherwise a new element is appended in
  // file order.
  const auto findOrAppend = [&](std::string_view identifier) {
    for (const IconElementPtr& element : elements)
      if (element->dark == dark && element->identifierText() == identifier)
        return element;
    auto element = std::make_shared<IconElement>();
    element->identifier = Value(identifier);
    element->size = size;
    element->dark = dark;
    elements.push_back(element);
    return element;
  };
  const Bytes bytes(data.begin(), data.end());
  // The first chunk of a pair to arrive waits alone: a mask in dataMaskOnly, a colour in
  // dataImageOnly. The second moves both into ICNSRLE. For example, "is32" then "s8mk" makes one
  // "is32" element holding colour and mask.
  if (const std::string_view colourType = colourTypeOfMask(type); !colourType.empty()) {
    IconElementPtr element = findOrAppend(colourType);
    if (element->dataImageOnly) {
      element->ICNSRLE = ICNSRLEPair{std::move(*element->dataImageOnly), bytes};
      element->dataImageOnly.reset();
    } else {
      element->dataMaskOnly = bytes;
    }
  } else if (isColourType(type)) {
    IconElementPtr element = findOrAppend(type);
    if (element->dataMaskOnly) {
      element->ICNSRLE = ICNSRLEPair{bytes, std::move(*element->dataMaskOnly)};
      element->dataMaskOnly.reset();
    } else {
      element->dataImageOnly = bytes;
    }
  } else {
    auto element = std::make_shared<IconElement>();
    element->identifier = Value(type);
    element->size = size;
    element->dark = dark;
    // Channel data: one-bit planes, ARGB planes, and the template coding of "icsb"; PNG and
    // JPEG 2000 data (every other type, and the ARGB types without their tag) as image data.
    const bool argb = isARGBICNSType(type) && startsWith(data, "ARGB");
    // "icsb" data that neither starts with the PNG signature nor carries the ARGB tag is taken as
    // its template coding.
    const bool templateData = type == "icsb" && !startsWith(data, "\x89PNG") && !argb;
    if (isOneBitICNSType(type) || argb || templateData)
      element->ICNSRLE = ICNSRLEPair{bytes, std::nullopt};
    else
      element->pngData = bytes;
    // Double-density types are stamped 144, twice the 72 the others are reported at.
    if (isDoubleDensityICNSType(type))
      element->dpi = 144;
    elements.push_back(element);
  }
}

void iconReader::setMSICOElement(const microsoftICODataHeader& header,
                                 std::span<const std::uint8_t> data) {
  auto element = std::make_shared<IconElement>();
  // The identifier is the entry's width as a Value, not a four-character type. A width of 256
  // arrives already expanded from the directory's 0.
  element->identifier = Value(header.width);
  element->size = IconSize{header.width, header.height};
  // Every .ico element is stamped 96, where an .icns element without a stamp is reported at 72.
  element->dpi = 96;
  element->ICO32BMP = Bytes(data.begin(), data.end());
  element->icoHeader = header;
  elements.push_back(element);
}

std::vector<std::pair<Value, IconSize>> iconReader::contents() const {
  std::vector<std::pair<Value, IconSize>> out;
  for (const IconElementPtr& e : elements)
    out.emplace_back(e->identifier, e->size.value_or(IconSize{}));
  return out;
}

IconPicturePtr iconReader::pictureViaIdentifier(std::string_view identifier) {
  const IconElementPtr element = elementDataViaIdentifer(identifier);
  // An identifier that matches no element gives null without touching the budget.
  return element ? decodedPicture(*element) : nullptr;
}

IconPicturePtr iconReader::decodedPicture(IconElement& element) {
  // A picture already kept on the element is returned again without being charged to the budget a
  // second time.
  if (element.hostPicture)
    return element.hostPicture;
  const auto refuse = [&] {
    diag::log("iconReader.decodedPicture \"" + element.identifierText() + "\" is not decoded: " +
              groupedNumber(decodeBudget.used()) + " pixels are decoded already, and the file " +
              "may use " + groupedNumber(IconDecodeBudget::kMaxPixels) + ".");
    return nullptr;
  };
  // Data that declares its size is measured before it is decoded; the rest (at most a few
  // million pixels, as its decoders cap) after.
  const std::uint64_t declared = IconDecodeBudget::declaredPixels(element);
  // The declared count is held only while decoding, then given back and replaced by the real
  // count. An element declaring 1024 x 1024 holds 1,048,576 pixels during the decode, and the
  // decoded size is what stays charged.
  if (!decodeBudget.take(declared))
    return refuse();
  IconPicturePtr picture = pictureValue(element);
  decodeBudget.giveBack(declared);
  if (!picture)
    return nullptr;
  if (!decodeBudget.take(std::uint64_t(picture->width()) * std::uint64_t(picture->height()))) {
    // Clearing hostPicture keeps a refused picture from being returned by the early exit at the
    // top on a later call.
    element.hostPicture.reset();
    return refuse();
  }
  return picture;
}

std::string iconReader::budgetMessage() {
  // The limit is grouped with commas, like the other counts in user texts.
  return replaceToken(localized(kErrorDecodeBudget), "_limit",
                      groupedNumber(IconDecodeBudget::kMaxPixels));
}
