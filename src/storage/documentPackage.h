#pragma once

#include "base/Error.h"
#include "base/Value.h"

#include <filesystem>
#include <memory>
#include <string>

class DKPicture;

// A document package: a folder the desktop treats as one file, holding "Info.plist",
// "PkgInfo", the document type's ".txt" file, "mainData.plist", the "QuickLook" pictures and
// the user's image files. The object only remembers the folder; every operation works on the
// folder by name and holds nothing open.
class documentPackage {
public:
  // Remembers the folder; unless `openExisting`, creates it when it does not exist.
  documentPackage(std::filesystem::path folder, bool openExisting);

  // A package over the folder when it is a folder, else nil. Nothing is created or read.
  static std::shared_ptr<documentPackage> open(const std::filesystem::path& folder);
  // A package over the folder, created when missing; then writes the package information:
  // `info` (a new dictionary when nil) completed with the file type's name and type code.
  // Nil when the folder cannot be created.
  static std::shared_ptr<documentPackage> create(const std::filesystem::path& folder,
                                                 const DictionaryPtr& info);

  // Writes the dictionary as an XML property list, atomically. When a value cannot be stored
  // logs "<caller> failed to convert the dictionary to a NSDictionary." and returns the
  // error; when the file cannot be written logs "<caller> failed to write the dictionary to
  // disk." and returns the writer's error (naming the file).
  static Result<void> writeDictionary(const Dictionary& dictionary,
                                      const std::filesystem::path& file,
                                      const std::string& callerName);
  // The dictionary stored in the file; nil when the file is missing, unreadable, too large,
  // or its top level is not a dictionary.
  static DictionaryPtr readDictionary(const std::filesystem::path& file,
                                      const std::string& callerName);

  const std::filesystem::path& packageFile() const { return mpackageFile; }
  // The item of that name inside the package, existing or not. The name must be a plain
  // file name; callers check names read from documents first.
  std::filesystem::path child(const std::string& name) const { return mpackageFile / name; }

  DictionaryPtr packageInfo() const;
  // Merges `info` into "Info.plist", brings the creator entries up to date, and rewrites
  // "PkgInfo" and the type's text file when those entries changed or the files are missing.
  bool setPackageInfo(const DictionaryPtr& info);

  // Moves the whole package to the user's trash. An error when the trash cannot take it; the
  // package then stays where it was.
  Result<void> deletePackage() const;

  // The name a document is shown under: its file name with the document extension hidden
  // ("Logo.sigilcraft" shows as "Logo"); other extensions stay visible.
  static std::string displayName(const std::filesystem::path& file);
  // The path with the document extension added when the user left it out, so that a package
  // saved as "Logo" is recognised as a document later.
  static std::filesystem::path withDocumentExtension(const std::filesystem::path& file);

  // Copies the whole package (symbolic links stay links) and returns a package over the copy;
  // nil when the destination cannot be made or lies inside this package.
  std::shared_ptr<documentPackage> copyTo(const std::filesystem::path& destination) const;

  // "QuickLook/Thumbnail.<ext>" and "QuickLook/Preview.<ext>" for the type identifier
  // ("public.jpeg", "public.png" or "public.tiff").
  bool setThumbnail(const DKPicture& picture, const std::string& typeIdentifier, double quality);
  bool setPreview(const DKPicture& picture, const std::string& typeIdentifier, double quality);
  // Encodes the picture's largest representation with its resolution (and "Software" where
  // the format has it) and writes it atomically. False when encoding or writing fails.
  static bool writeImageToDisk(const DKPicture& picture, const std::string& typeIdentifier,
                               const std::filesystem::path& file, double quality);
  // "png", "tiff" or "jpeg"; empty for other type identifiers.
  static std::string preferredExtension(const std::string& typeIdentifier);

private:
  bool writeQuickLook(const DKPicture& picture, const std::string& typeIdentifier, double quality,
                      const std::string& baseName);

  std::filesystem::path mpackageFile;
};
