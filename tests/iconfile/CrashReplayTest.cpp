// Replays inputs that once crashed or hung a fuzz target (tests/data/iconfile/crashes, named
// icns-* or ico-* after the target), and the seed files, through both readers and every
// decoder. Passing means finishing cleanly, under the sanitizers too.
#include "IconTestSupport.h"
#include "iconfile/iconReader.h"
#include "iconfile/iconWriter.h"
#include "support/CapturingSink.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace icontest;

namespace {

TEST(CrashReplay, EveryKeptInputReadsAndDecodesCleanly) {
  CapturingSink quiet;
  std::size_t replayed = 0;
  for (const char* folder : {"crashes", "."}) {
    for (const auto& entry : std::filesystem::directory_iterator(dataPath(folder))) {
      if (!entry.is_regular_file())
        continue;
      const std::string name = entry.path().filename().string();
      const bool icns = name.rfind("icns", 0) == 0 || entry.path().extension() == ".icns";
      const bool ico = name.rfind("ico-", 0) == 0 || entry.path().extension() == ".ico";
      if (!icns && !ico)
        continue;
      SCOPED_TRACE(name);
      const Bytes bytes = readBytes(entry.path().string());
      std::vector<std::string> errors;
      const auto reader =
          icns ? iconReader::readICNSData(bytes, errors) : iconReader::readICOData(bytes, errors);
      EXPECT_TRUE(reader || !errors.empty());
      if (reader) {
        for (const IconElementPtr& element : reader->elements)
          IconIO::pictureValue(*element);
        iconWriter writer;
        writer.elements = reader->elements;
        const Bytes again = icns ? writer.createICNSData() : writer.createICOData();
        EXPECT_GE(again.size(), icns ? 16u : 6u);
      }
      ++replayed;
    }
  }
  EXPECT_GE(replayed, 9u) << "the fixtures at least";
}

} // namespace
