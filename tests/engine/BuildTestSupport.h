/*
 * Gives the build tests scratch folders, whole-file reading and writing, a look into PNG headers,
 * the example document and a way to run outside tools. A test makes a TempFolder, builds or writes
 * into it, then reads the results back with readFile, entries or pngLayout. Outside tools get
 * paths only through quoted, and their output comes back through runTool.
 */
#pragma once

#include "codec/ImageCodec.h"
#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRTargetDescription.h"
#include "storage/IRDocumentStorage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace buildtest {

namespace fs = std::filesystem;

// A private folder removed with its contents at the end of the test.
class TempFolder {
public:
  // mkdtemp replaces the trailing XXXXXX in place with a unique suffix and creates the folder with
  // owner-only access, so pattern then holds the real path; since C++17, data() gives a writable
  // buffer.
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "sigil-build-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
      throw std::runtime_error("mkdtemp failed");
    mpath = pattern;
  }
  // The error_code overload of remove_all never throws, so a failed cleanup cannot escape the
  // destructor.
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(mpath, ec);
  }
  // Without copying, only one object ever deletes the folder.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return mpath; }
  fs::path operator/(const std::string& name) const { return mpath / name; }

private:
  fs::path mpath;
};

// A file that cannot be opened gives an empty vector, not an error.
inline std::vector<std::uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string readText(const fs::path& path) {
  const auto bytes = readFile(path);
  return std::string(bytes.begin(), bytes.end());
}

inline void writeText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Names of the folder's entries, sorted.
inline std::set<std::string> entries(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    names.insert(entry.path().filename().string());
  return names;
}

// The colour type of a PNG's header (2 RGB, 3 palette, 6 RGBA) and whether it has a
// transparency chunk: together whether the image carries an alpha channel.
struct PNGLayout {
  int colourType = -1;
  bool hasTRNS = false;
  bool hasAlpha() const { return colourType == 4 || colourType == 6 || hasTRNS; }
};
// The colour type sits at offset 25: 8 signature bytes, then IHDR's length, chunk type, width,
// height and bit depth (4+4+4+4+1). Shorter input leaves -1. hasAlpha also counts type 4, grey
// with alpha.
inline PNGLayout pngLayout(const std::vector<std::uint8_t>& png) {
  PNGLayout layout;
  if (png.size() > 25)
    layout.colourType = png[25];
  const std::string text(png.begin(), png.end());
  layout.hasTRNS = text.find("tRNS") != std::string::npos;
  return layout;
}

inline std::unique_ptr<IRDocument> openDemo() {
  auto document = std::make_unique<IRDocument>();
  // Throwing stops the test with a message rather than handing on an empty document.
  if (!IRDocumentStorage::openFile(*document, std::string(SIGIL_EXAMPLES_DIR) + "/Demo.sigilcraft"))
    throw std::runtime_error("the example document did not open");
  return document;
}

inline std::shared_ptr<IRTargetDescription> appTarget(IRDocument& document, const char* id) {
  return document.icons().front()->targetViaID(id);
}

// Runs a shell command line built only from paths the test made; its standard output.
inline std::string runTool(const std::string& commandLine) {
  std::string output;
  // " 2>&1" merges standard error into the captured text. A failed popen gives an empty string,
  // and the exit status is discarded.
  if (FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r")) {
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
      output.append(buffer, n);
    pclose(pipe);
  }
  return output;
}

inline std::string quoted(const fs::path& path) {
  // Each ' becomes '\'' (close, escaped quote, reopen), so a'b turns into 'a'\''b' and the shell
  // sees one word.
  std::string out = "'";
  for (const char c : path.string())
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

} // namespace buildtest
