#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One file type the application opens, saves or exports.
struct FileTypeRecord {
  std::string name;        // the record's name ("icns", "WindowsIconFile", ...)
  std::string displayName; // "ICNS file"
  std::string extensions;  // ";"-separated, a leading full stop optional
  std::string typeCode;    // classic four-character type, or empty
  std::string creatorCode; // classic four-character creator, or empty
  bool exported = false;   // defined by the application (otherwise imported)
  std::string conformsTo;  // ", "-separated type identifiers
  std::string UTI;         // the type identifier, or empty

  // The extensions without full stops, in order.
  std::vector<std::string> extensionList() const;
  // Whether the path's extension is one of the record's (letter case ignored).
  bool matchesExtension(const std::filesystem::path& file) const;
};

// The file types, declared once in a fixed order, and recognition of icon files by content
// and extension.
class iconFileTypes {
public:
  static constexpr std::string_view kMakerPrefix = "org.sigilcraft";

  static const std::vector<FileTypeRecord>& all();
  static const FileTypeRecord& iconset();
  static const FileTypeRecord& icns();
  static const FileTypeRecord& sigilcraft();
  static const FileTypeRecord& anyImage();
  static const FileTypeRecord& WindowsIconFile();

  // The type identifier of data by its first bytes: ".icns" ("icns" in any letter case),
  // ".ico" (0, 0, 1, 0), PNG, TIFF; empty when none of these.
  static std::string typeIdentifierForData(std::span<const std::uint8_t> head);
  // The type identifier of a file: by content when it is recognised, otherwise by the
  // extension of a record; a folder named *.iconset is the iconset type. Empty when unknown.
  static std::string typeIdentifierForFile(const std::filesystem::path& file);
};
