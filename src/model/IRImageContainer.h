#pragma once

#include "model/dictionaryWrapper.h"

#include <filesystem>
#include <functional>
#include <optional>

class DKPicture;

// One user image of the document's image table, keyed by its ID; image layers refer to it by
// "imageID". The picture file is copied into the document package under "bundleFileName"
// (the ID, "-", the image counter in at least three digits, and the extension); earlier files
// stay in the package, so undo and redo of image changes only swap the name and reload.
//
// Taking images from files, pasting and the file reference are imageStorage's (storage).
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
  void setImageCount(std::int64_t count);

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

  // The stored file name for a counter and extension: "<ID>-<counter, 3 digits>.<extension>".
  std::string storedFileName(std::int64_t counter, const std::string& extension) const;
  // The saved form of the reference to the source file, written directly; empty removes it.
  void setBookmarkText(const std::string& text);
  // Storage's cache of the reference made from "bookmark" (a CVBookmark); not stored.
  std::shared_ptr<void> bookmarkCache;

  // How undo reads a stored image file back, installed at start (installCoreServices), since
  // opening pictures needs levels the model cannot link. Undo of an image change without it
  // is a programming error: it throws std::logic_error before changing anything.
  using PictureFileOpener = std::function<std::shared_ptr<DKPicture>(const std::filesystem::path&)>;
  static void setPictureFileOpener(PictureFileOpener opener);

protected:
  // Undo and redo of "bundleFileName": reloads the named file from the package folder (or
  // clears for an empty name) and leaves the previous name in the item.
  bool Event_performUndo(undoItem& item) override;

private:
  std::shared_ptr<DKPicture> mNSImage;
  std::filesystem::path mbundleFolder;
};
