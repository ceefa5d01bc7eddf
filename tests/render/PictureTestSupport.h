#pragma once

#include "CodecTestSupport.h"
#include "picture/DKPicture.h"
#include "picture/DensityKit4.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// Points the artwork lookup at tests/data/render for the life of a test.
class ArtworkFolder {
public:
  ArtworkFolder() { DKPicture::setResourceFolder(std::string(SIGIL_TEST_DATA_DIR) + "/render"); }
  ~ArtworkFolder() { DKPicture::setResourceFolder({}); }
};

// A private temporary folder, removed with everything in it.
class TempFolder {
public:
  TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "sigil-picture-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
      throw std::runtime_error("mkdtemp");
    mPath = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(mPath, ec);
  }
  const std::filesystem::path& path() const { return mPath; }

private:
  std::filesystem::path mPath;
};
