#pragma once

#include "codec/ImageCodec.h"
#include "gfx/Bitmap.h"
#include "model/IRDocument.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#ifndef SIGIL_TEST_DATA_DIR
#error "SIGIL_TEST_DATA_DIR must name tests/data"
#endif

namespace fs = std::filesystem;

inline const bool kStorageFontsConfigured = [] {
  setenv("FONTCONFIG_FILE", SIGIL_TEST_DATA_DIR "/fonts/fonts.conf", 1);
  return true;
}();

inline fs::path makePrivateFolder() {
  std::string pattern = (fs::temp_directory_path() / "sigil-storage-XXXXXX").string();
  if (!mkdtemp(pattern.data()))
    std::abort();
  return pattern;
}

// One application data folder (holding "Auto Save" and the trash) for the whole test run, set
// before anything asks GLib, which remembers the folder for the life of the process: nothing
// reaches the user's own folders.
inline const fs::path& testDataHome() {
  // Never destroyed: the clean-up at exit still needs it.
  static const fs::path* home = [] {
    const auto* folder = new fs::path(makePrivateFolder());
    setenv("XDG_DATA_HOME", folder->c_str(), 1);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(testDataHome(), ec);
      // Fonts cached by text drawing stay to the end of the process (tests/lsan.supp): tearing
      // fontconfig down at exit races with pango's own font thread and can abort.
    });
    return folder;
  }();
  return *home;
}
inline const bool kTestDataHomeSet = !testDataHome().empty();

// A private folder per test.
struct StorageFixture : ::testing::Test {
  fs::path folder;

  void SetUp() override { folder = makePrivateFolder(); }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  static std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void writeText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }
  // A PNG file of one solid colour.
  fs::path writePNG(const std::string& name, gfx::Rgba8 colour, int size = 8) {
    auto bitmap = gfx::Bitmap::create(size, size).value();
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        bitmap.setPixel(x, y, colour);
    const auto bytes = gfx::encodePNG(bitmap).value();
    const fs::path file = folder / name;
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file;
  }
};
