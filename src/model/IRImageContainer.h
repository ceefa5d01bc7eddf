#pragma once

#include "model/dictionaryWrapper.h"

// One user image of the document's image table, keyed by its ID; image layers refer to it by
// "imageID". The stored file lives in the document package under "bundleFileName".
class IRImageContainer : public dictionaryWrapper {
public:
  using dictionaryWrapper::dictionaryWrapper;

  std::string name() const { return readString("name", "Unknown"); }
  std::string bundleFileName() const { return readString("bundleFileName"); }
  void setBundleFileName(const std::string& fileName) { write("bundleFileName", fileName); }
  // The number the next stored file will carry.
  std::int64_t imageCount() const { return readInteger("count", 1); }
  void setImageCount(std::int64_t count) { write("count", count); }

  // The decoded picture, when there is one.
  std::shared_ptr<DKPicture> NSImage() const { return mNSImage; }
  void setNSImage(std::shared_ptr<DKPicture> picture) { mNSImage = std::move(picture); }

private:
  std::shared_ptr<DKPicture> mNSImage;
};
