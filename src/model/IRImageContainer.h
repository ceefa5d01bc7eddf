#pragma once

#include "model/dictionaryWrapper.h"

#include <filesystem>
#include <functional>
#include <optional>

class CVBookmark;
class documentPackage;

// One user image of the document's image table, keyed by its ID; image layers refer to it by
// "imageID". The picture file is copied into the document package under "bundleFileName"
// (the ID, "-", the image counter in at least three digits, and the extension); earlier files
// stay in the package, so undo and redo of image changes only swap the name and reload.
//
// Taking images from files, pasting and the file reference are defined by the storage module
// (link sigil_storage to use them); the rest needs only the model.
class IRImageContainer : public dictionaryWrapper {
public:
  using dictionaryWrapper::dictionaryWrapper;
  ~IRImageContainer() override;

  std::string name() const { return readString("name", "Unknown"); }
  std::string bundleFileName() const { return readString("bundleFileName"); }
  // Written directly, without undo.
  void setBundleFileName(const std::string& fileName) { write("bundleFileName", fileName); }
  // The number the next stored file will carry.
  std::int64_t imageCount() const { return readInteger("count", 1); }
  void setImageCount(std::int64_t count) { write("count", count); }

  // The decoded picture, when there is one.
  std::shared_ptr<DKPicture> NSImage() const { return mNSImage; }
  void setNSImage(std::shared_ptr<DKPicture> picture) { mNSImage = std::move(picture); }

  // The package folder the image file was written to (or read from when opened).
  const std::filesystem::path& bundleFolder() const { return mbundleFolder; }
  void setBundleFolder(std::filesystem::path folder) { mbundleFolder = std::move(folder); }

  // Forgets the picture and the file reference, and removes "bundleFileName".
  void clear();
  // Reloading from the source file is the document's job; this does nothing.
  void reloadGraphic(const std::filesystem::path&) {}

  // --- Storage (sigil_storage).

  // Takes the image from a file. The picture is the file opened as a picture, or a derived
  // one (a page showing the file) when it is none. With a package, the file is stored in it
  // under the next counted name (a derived picture as LZW TIFF, else the file copied
  // unchanged), the name is recorded for undo, and the record keeps a reference to the source
  // file. Returns false, changing nothing, when no picture results. Without a file: records
  // an empty name for undo, drops the reference and clears.
  bool setImageFile(const std::optional<std::filesystem::path>& file,
                    const std::shared_ptr<documentPackage>& package);
  // Pastes a picture (the clipboard's, handed in by the caller) into the package as TIFF
  // under the next counted name, named "Pasted image-<counter>". A nil or invalid picture
  // does nothing and returns false.
  bool setImageFromClipboard(const std::shared_ptr<DKPicture>& picture,
                             const std::shared_ptr<documentPackage>& package);
  // The stored file name for a counter and extension: "<ID>-<counter, 3 digits>.<extension>".
  std::string storedFileName(std::int64_t counter, const std::string& extension) const;
  // The reference to the source file, made from "bookmark" on first use; nil without one.
  std::shared_ptr<CVBookmark> bookmark();
  // Keeps the reference and stores its saved form under "bookmark" (nil removes the key).
  void setBookmark(std::shared_ptr<CVBookmark> reference);

  // How undo reads a stored image file back: installed by the storage module, since opening
  // pictures needs the renderer, which the model cannot link. Without it undo swaps the name
  // but leaves the record without a picture.
  using PictureFileOpener = std::function<std::shared_ptr<DKPicture>(const std::filesystem::path&)>;
  static void setPictureFileOpener(PictureFileOpener opener);

protected:
  // Undo and redo of "bundleFileName": reloads the named file from the package folder (or
  // clears for an empty name) and leaves the previous name in the item.
  bool Event_performUndo(undoItem& item) override;

private:
  std::shared_ptr<DKPicture> mNSImage;
  std::shared_ptr<CVBookmark> mbookmark;
  std::filesystem::path mbundleFolder;
};
