#include "cli/commands.h"
#include "codec/ImageCodec.h"
#include "iconfile/iconWriter.h"
#include "support/HostileIconFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status;
  std::string out, err;
};

Outcome run(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = runCommandLine(args, out, err);
  return {status, out.str(), err.str()};
}

std::string data(const std::string& name) {
  return std::string(ICONFILE_TEST_DATA) + "/" + name;
}

std::vector<std::uint8_t> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A private folder, removed afterwards.
class TempFolder {
public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "sigil-iconcli-XXXXXX").string();
    mPath = ::mkdtemp(pattern.data());
  }
  ~TempFolder() { fs::remove_all(mPath); }
  const fs::path& path() const { return mPath; }

private:
  fs::path mPath;
};

TEST(InspectCommand, ListsElementsInFileOrder) {
  const Outcome r = run({"inspect", data("png2icns.icns")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "is32  16x16      rle24+mask  72\n"
                   "il32  32x32      rle24+mask  72\n"
                   "ih32  48x48      rle24+mask  72\n"
                   "it32  128x128    rle24+mask  72\n"
                   "ic08  256x256    jpeg2000    72\n");
}

TEST(InspectCommand, JsonOfAnIcoFile) {
  const Outcome r = run({"inspect", "--json", data("icotool-32bit.ico")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "[\n"
                   " {\"identifier\": 16, \"width\": 16, \"height\": 16, \"encoding\": \"bmp32\", "
                   "\"dpi\": 96},\n"
                   " {\"identifier\": 32, \"width\": 32, \"height\": 32, \"encoding\": \"bmp32\", "
                   "\"dpi\": 96},\n"
                   " {\"identifier\": 48, \"width\": 48, \"height\": 48, \"encoding\": \"bmp32\", "
                   "\"dpi\": 96},\n"
                   " {\"identifier\": 256, \"width\": 256, \"height\": 256, \"encoding\": "
                   "\"png-in-ico\", \"dpi\": 96}\n"
                   "]\n");
  EXPECT_NE(run({"inspect", data("icotool-8bit.ico")}).out.find("16    16x16      bmp8 "),
            std::string::npos);
  EXPECT_NE(run({"inspect", data("pillow.icns"), "--json"})
                .out.find("{\"identifier\": \"ic11\", \"width\": 32, \"height\": 32, \"encoding\": "
                          "\"png\", \"dpi\": 144}"),
            std::string::npos);
}

TEST(InspectCommand, FilesThatCannotBeReadExplainWhy) {
  TempFolder tmp;
  const fs::path cursor = tmp.path() / "pointer.ico";
  std::ofstream(cursor, std::ios::binary).write("\0\0\2\0\0\0", 6);
  const struct {
    std::string file;
    std::string err;
  } cases[] = {
      {data("src-16.png"),
       "The file \"src-16.png\" cannot be opened.\nThe file data is not ICNS data.\n"},
      {cursor.string(),
       "The file \"pointer.ico\" cannot be opened.\nThe file data is not Windows ICO data.\n"},
      {(tmp.path() / "missing.icns").string(),
       "The file \"missing.icns\" cannot be opened.\nSigilcraft doesn't have the access rights "
       "to read this file. Please try opening it again.\n"},
  };
  for (const auto& c : cases) {
    for (const char* command : {"inspect", "extract"}) {
      std::vector<std::string> args{command, c.file};
      if (std::string(command) == "extract")
        args.insert(args.end(), {"-o", (tmp.path() / "out").string()});
      const Outcome r = run(args);
      EXPECT_EQ(r.status, 1) << command << " " << c.file;
      EXPECT_EQ(r.err, c.err) << command;
      EXPECT_EQ(r.out, "");
    }
  }
  EXPECT_FALSE(fs::exists(tmp.path() / "out")) << "nothing is made for an unreadable file";
}

TEST(IconCommands, UsageErrors) {
  EXPECT_EQ(run({"inspect"}).status, 2);
  EXPECT_EQ(run({"inspect", "a.icns", "b.icns"}).status, 2);
  EXPECT_EQ(run({"inspect", "--yaml", "a.icns"}).status, 2);
  EXPECT_EQ(run({"extract", data("png2icns.icns")}).status, 2);
  EXPECT_EQ(run({"extract", data("png2icns.icns"), "-o"}).status, 2);
  const Outcome help = run({"extract", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("<identifier>-<width>x<height>.png"), std::string::npos);
}

TEST(ExtractCommand, WritesEveryElementAsPNGWithItsPixels) {
  TempFolder tmp;
  const fs::path out = tmp.path() / "new" / "folder";
  const Outcome r = run({"extract", data("png2icns.icns"), "-o", out.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const struct {
    const char* written;
    const char* source;
  } files[] = {{"is32-16x16.png", "src-16.png"},
               {"il32-32x32.png", "src-32.png"},
               {"ih32-48x48.png", "src-48.png"},
               {"it32-128x128.png", "src-128.png"},
               {"ic08-256x256.png", "src-256.png"}};
  std::string listed;
  for (const auto& f : files) {
    listed += (out / f.written).string() + "\n";
    auto written = gfx::decodePNG(readBytes(out / f.written));
    auto source = gfx::decodePNG(readBytes(data(f.source)));
    ASSERT_TRUE(written.ok() && source.ok()) << f.written;
    ASSERT_EQ(written->bitmap.width(), source->bitmap.width());
    int worst = 0;
    for (int y = 0; y < source->bitmap.height(); ++y)
      for (int x = 0; x < source->bitmap.width(); ++x) {
        const auto a = written->bitmap.pixel(x, y), b = source->bitmap.pixel(x, y);
        worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b),
                          std::abs(a.a - b.a)});
      }
    EXPECT_LE(worst, 2) << f.written;
  }
  EXPECT_EQ(r.out, listed);
}

TEST(ExtractCommand, EqualIdentifiersAndSizesGetANumericSuffix) {
  iconWriter writer;
  auto bitmap = gfx::Bitmap::create(16, 16);
  auto picture = std::make_shared<IconPicture>(IconPicture{std::move(*bitmap), {}});
  writer.setPicture("16", picture);
  auto twin = std::make_shared<IconElement>();
  twin->identifier = Value("16");
  twin->hostPicture = picture;
  twin->size = IconSize{16, 16};
  writer.elements.push_back(twin);
  TempFolder tmp;
  const fs::path file = tmp.path() / "twins.ico";
  const Bytes bytes = writer.createICOData();
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  const Outcome r = run({"extract", file.string(), "-o", tmp.path().string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(tmp.path() / "16-16x16.png"));
  EXPECT_TRUE(fs::exists(tmp.path() / "16-16x16-2.png"));
}

void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(IconCommands, FilesCostingMoreThanTheBudgetStopWithAClearMessage) {
  TempFolder tmp;
  const fs::path huge = tmp.path() / "huge.icns";
  writeBytes(huge, hostile::icnsOfEightHugeElements());
  const fs::path many = tmp.path() / "many.ico";
  writeBytes(many, hostile::icoSharingOneImage(65535, hostile::blackPNG(256, 256)));
  const fs::path out = tmp.path() / "out";

  const Outcome hugeOut = run({"extract", huge.string(), "-o", out.string()});
  EXPECT_EQ(hugeOut.status, 1);
  EXPECT_EQ(hugeOut.err, "sigilcraft extract: stopped before \"ic10\": The images of the file "
                         "decode to more than 33,554,432 pixels, more than one icon file may "
                         "use.\n");
  EXPECT_EQ(hugeOut.out, "");
  EXPECT_TRUE(fs::is_empty(out));
  const Outcome listed = run({"inspect", huge.string()});
  EXPECT_EQ(listed.status, 0) << "listing decodes nothing";
  EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 8);

  const std::string tooMany = "The file \"many.ico\" cannot be opened.\nThe file holds 65,535 "
                              "images, more than the 1,024 one icon file may hold.\n";
  for (const char* command : {"inspect", "extract"}) {
    std::vector<std::string> args{command, many.string()};
    if (std::string(command) == "extract")
      args.insert(args.end(), {"-o", out.string()});
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_EQ(r.err, tooMany) << command;
  }
}

TEST(ExtractCommand, ALinkNamedLikeAnImageIsReplacedNotWrittenThrough) {
  TempFolder tmp;
  const fs::path victim = tmp.path() / "victim.txt";
  std::ofstream(victim) << "keep me";
  const fs::path out = tmp.path() / "out";
  fs::create_directory(out);
  fs::create_symlink(victim, out / "is32-16x16.png");
  const Outcome r = run({"extract", data("png2icns.icns"), "-o", out.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readBytes(victim), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out / "is32-16x16.png")));
  EXPECT_TRUE(gfx::decodePNG(readBytes(out / "is32-16x16.png")).ok());
}

TEST(ExtractCommand, AFailedWriteExitsNonZeroWithTheReasonAndLeavesNoPart) {
  TempFolder tmp;
  const fs::path out = tmp.path() / "out";
  fs::create_directory(out);
  // Files may hold 64 bytes: every PNG fails part-way, as on a full disk.
  struct rlimit previous {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = previous;
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const Outcome r = run({"extract", data("png2icns.icns"), "-o", out.string()});
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("sigilcraft extract: cannot write '" + (out / "is32-16x16.png").string() +
                       "': File too large\n"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::is_empty(out)) << "no part-written or temporary file is left";
}

} // namespace
