#pragma once

#include "base/LocalText.h"
#include "iconfile/IconDecodeBudget.h"
#include "iconfile/IconIO.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Fills an element set from an .icns or .ico file. Elements decode lazily.
class iconReader : public IconIO {
public:
  static constexpr LocalText kErrorHeader{"iconReader.kErrorHeader",
                                          "The file \"_fileName\" cannot be opened."};
  static constexpr LocalText kErrorIsntAICNSFile{"iconReader.kErrorIsntAICNSFile",
                                                 "The file data is not ICNS data."};
  static constexpr LocalText kErrorIsntAICOFile{"iconReader.kErrorIsntAICOFile",
                                                "The file data is not Windows ICO data."};
  static constexpr LocalText kErrorFailedToOpenTheFile{
      "iconReader.kErrorFailedToOpenTheFile",
      "Failed to open the file to read the contents, this may because of a permissions error."};
  static constexpr LocalText kErrorCantRead{
      "iconReader.kErrorCantRead",
      "_appName doesn't have the access rights to read this file. Please try opening it again."};
  static constexpr LocalText kErrorTooManyImages{
      "iconReader.kErrorTooManyImages",
      "The file holds _count images, more than the _limit one icon file may hold."};
  static constexpr LocalText kErrorDecodeBudget{
      "iconReader.kErrorDecodeBudget",
      "The images of the file decode to more than _limit pixels, more than one icon file may "
      "use."};
  static constexpr LocalText kAlertButton{"iconReader.kAlertButton", "Darn"};
  static constexpr std::string_view kAppName = "Sigilcraft";

  // Files larger than this are not read (reported as failing to open).
  static constexpr std::uint64_t kMaxFileSize = std::uint64_t(256) * 1024 * 1024;

  // What a failed readFile shows the user.
  struct Alert {
    std::string message;         // kErrorHeader with the file's name
    std::string informativeText; // the error texts, one per line
    std::string buttonCaption;   // kAlertButton
  };

  // Reads the file as the type identifier says ("com.apple.icns" or "com.microsoft.ico").
  // Without a reader, fills `alert` (when given) with what the user must be shown.
  static std::shared_ptr<iconReader> readFile(const std::filesystem::path& file,
                                              std::string_view typeIdentifier,
                                              Alert* alert = nullptr);
  // Append user-facing error texts to `errors` and return null on failure.
  static std::shared_ptr<iconReader> readICNSFile(const std::filesystem::path& file,
                                                  std::vector<std::string>& errors);
  static std::shared_ptr<iconReader> readICOFile(const std::filesystem::path& file,
                                                 std::vector<std::string>& errors);
  // The same readers over bytes already in memory.
  static std::shared_ptr<iconReader> readICNSData(std::span<const std::uint8_t> data,
                                                  std::vector<std::string>& errors);
  static std::shared_ptr<iconReader> readICOData(std::span<const std::uint8_t> data,
                                                 std::vector<std::string>& errors);

  // Files one ICNS chunk into the set (pairing colour and mask chunks in either order).
  void setICNSElement(std::string_view type, std::span<const std::uint8_t> data);

  // What a reader tells about a file beyond its images: a note for content it passes over by
  // design (metadata chunks), a warning for content it cannot read (a chunk of an unknown
  // type). Neither makes the file damaged.
  struct Remark {
    enum class Kind { note, warning };
    Kind kind = Kind::note;
    std::string text;
    bool operator==(const Remark&) const = default;
  };
  std::vector<Remark> remarks;
  // The start of the system-log line of an unknown chunk, which is also a warning above.
  static constexpr std::string_view kUnknownChunkLog = "iconReader.setICNSElement unknown icon";
  // The type of the chunk holding the dark-appearance set: a whole .icns file nested inside.
  static constexpr std::string_view kDarkSetType{"\xFD\xD9\x2F\xA8", 4};
  // Appends one .ico entry.
  void setMSICOElement(const microsoftICODataHeader& header, std::span<const std::uint8_t> data);

  // (identifier, size) of every element in order; a size of 0 x 0 when the element has none.
  std::vector<std::pair<Value, IconSize>> contents() const;
  IconPicturePtr pictureViaIdentifier(std::string_view identifier);

  // The element's picture, decoded on first request within the file's budget of pixels. Null
  // when the data cannot be decoded or when decoding it would pass the budget (then
  // decodeBudget.exceeded() is true and budgetMessage() says why).
  IconPicturePtr decodedPicture(IconElement& element);
  static std::string budgetMessage();
  IconDecodeBudget decodeBudget;

  // The type identifier the file was read as.
  std::string originalFormat;

private:
  // The chunks of one .icns body from `in`'s position up to `end`; `dark` for the nested set.
  // False when the file holds more chunks than any icon file may (the error is added).
  bool readICNSChunks(ByteReader& in, std::uint64_t end, bool dark, std::size_t& chunks,
                      std::vector<std::string>& errors);
  void fileICNSChunk(std::string_view type, std::span<const std::uint8_t> data, bool dark);
};
