/*
 * Tests the inspect and extract commands of the command-line tool. Each test calls run() with an
 * argument list and checks the Outcome's status, out and err against exact text. Input files come
 * from ICONFILE_TEST_DATA or are made in a TempFolder: cut copies of real files, files built with
 * iconWriter, hostile files from the support helpers, and hand-built .icns bytes from icnsElement
 * and icnsFile. Status 0 is success, 1 is a file that could not be read, decoded or written, and 2
 * is a usage error. Extract prints one path per written PNG, so out is compared with the expected
 * paths in element order.
 */
#include "CommandRun.h"
#include "codec/ImageCodec.h"
#include "iconfile/iconWriter.h"
#include "support/HostileIconFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

// Joins a file name onto the ICONFILE_TEST_DATA folder with a slash.
std::string data(const std::string& name) {
  return std::string(ICONFILE_TEST_DATA) + "/" + name;
}

// Reads the whole file as raw bytes. A missing file gives an empty vector, because the failed
// stream makes the iterator range empty.
std::vector<std::uint8_t> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A private folder, removed afterwards.
class TempFolder {
public:
  // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so the pattern must be a
  // writable buffer, passed through data().
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "sigil-iconcli-XXXXXX").string();
    mPath = ::mkdtemp(pattern.data());
  }
  // Deletes the folder with everything a test wrote into it, so no test sees another test's files.
  ~TempFolder() { fs::remove_all(mPath); }
  const fs::path& path() const { return mPath; }

private:
  fs::path mPath;
};

// The text form prints one line per element in the order the file stores them: identifier, size,
// encoding and dpi, in fixed-width columns.
TEST(InspectCommand, ListsElementsInFileOrder) {
  const Outcome r = run({"inspect", data("png2icns.icns")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "is32  16x16      rle24+mask  72\n"
                   "il32  32x32      rle24+mask  72\n"
                   "ih32  48x48      rle24+mask  72\n"
                   "it32  128x128    rle24+mask  72\n"
                   "ic08  256x256    jpeg2000    72\n");
}

// With --json the output is an array of objects. ICO identifiers are numbers, while ICNS
// identifiers are strings such as "ic11".
TEST(InspectCommand, JsonOfAnIcoFile) {
  const Outcome r = run({"inspect", "--json", data("icotool-32bit.ico")});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto expected = nlohmann::json::parse(R"([
    {"identifier": 16, "width": 16, "height": 16, "encoding": "bmp32", "dpi": 96, "dark": false},
    {"identifier": 32, "width": 32, "height": 32, "encoding": "bmp32", "dpi": 96, "dark": false},
    {"identifier": 48, "width": 48, "height": 48, "encoding": "bmp32", "dpi": 96, "dark": false},
    {"identifier": 256, "width": 256, "height": 256, "encoding": "png-in-ico", "dpi": 96,
     "dark": false}])");
  EXPECT_EQ(nlohmann::json::parse(r.out), expected) << r.out;
  // find matches exact text, so the column spacing after "16" and after "bmp8" is part of what is
  // checked.
  EXPECT_NE(run({"inspect", data("icotool-8bit.ico")}).out.find("16    16x16      bmp8 "),
            std::string::npos);
  // The option is accepted after the file as well as before it.
  const auto icns = nlohmann::json::parse(run({"inspect", data("pillow.icns"), "--json"}).out);
  const nlohmann::json ic11{{"identifier", "ic11"}, {"width", 32}, {"height", 32},
                            {"encoding", "png"},    {"dpi", 144},  {"dark", false}};
  // std::find is used so the check does not depend on where ic11 sits among the elements.
  EXPECT_NE(std::find(icns.begin(), icns.end(), ic11), icns.end()) << icns.dump();
}

TEST(InspectCommand, FilesThatCannotBeReadExplainWhy) {
  TempFolder tmp;
  const fs::path cursor = tmp.path() / "pointer.ico";
  // The literal holds embedded null bytes, so write() with an explicit count of 6 is needed. A
  // stream << would stop at the first null.
  std::ofstream(cursor, std::ios::binary).write("\0\0\2\0\0\0", 6);
  const struct {
    std::string file;
    std::string err;
  } cases[] = {
      {data("src-16.png"), data("src-16.png") + ": The file data is not ICNS data.\n"},
      {cursor.string(), cursor.string() + ": The file data is not Windows ICO data.\n"},
      {(tmp.path() / "missing.icns").string(),
       (tmp.path() / "missing.icns").string() + ": No such file or directory\n"},
      {tmp.path().string(), tmp.path().string() + ": Is a directory\n"},
  };
  // Every case is run through both commands, and each must fail in the same way with status 1, the
  // reason on err and nothing on out.
  for (const auto& c : cases) {
    for (const char* command : {"inspect", "extract"}) {
      std::vector<std::string> args{command, c.file};
      // Extract needs -o here. Without it the run would be a usage error with status 2, not the
      // read error this test checks.
      if (std::string(command) == "extract")
        args.insert(args.end(), {"-o", (tmp.path() / "out").string()});
      const Outcome r = run(args);
      EXPECT_EQ(r.status, 1) << command << " " << c.file;
      // The expected err is the program name and command, then the path, then the reason the file
      // could not be read.
      EXPECT_EQ(r.err, "sigilcraft " + std::string(command) + ": " + c.err);
      EXPECT_EQ(r.out, "");
    }
  }
  // Every extract run above was given this same out folder, and no read failure may create it.
  EXPECT_FALSE(fs::exists(tmp.path() / "out")) << "nothing is made for an unreadable file";
}

// Status 2 covers a missing file, an extra file, an unknown option, a missing -o, and an -o with
// no value. --help exits 0 and describes how extracted files are named.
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
  // Two levels under tmp that do not exist yet, so extract must create the missing folders itself.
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
    // Each written PNG is decoded and compared pixel by pixel with the source picture that the
    // test file was made from.
    auto written = gfx::decodePNG(readBytes(out / f.written));
    auto source = gfx::decodePNG(readBytes(data(f.source)));
    ASSERT_TRUE(written.ok() && source.ok()) << f.written;
    // Only the width is asserted equal. The loops below walk the source's height and width.
    ASSERT_EQ(written->bitmap.width(), source->bitmap.width());
    int worst = 0;
    for (int y = 0; y < source->bitmap.height(); ++y)
      for (int x = 0; x < source->bitmap.width(); ++x) {
        const auto a = written->bitmap.pixel(x, y), b = source->bitmap.pixel(x, y);
        // Keeps the largest difference in any channel of any pixel. The check below then allows up
        // to 2, not exact equality.
        worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b),
                          std::abs(a.a - b.a)});
      }
    EXPECT_LE(worst, 2) << f.written;
  }
  // Extract prints each written path on its own line, in the order the elements appear in the
  // file.
  EXPECT_EQ(r.out, listed);
}

// Builds an ICO holding two elements with the same identifier "16" and the same 16x16 size.
// setPicture adds the first, and a second IconElement sharing its picture is pushed onto
// writer.elements by hand.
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
  // createICOData serialises every element of the writer into the bytes written to twins.ico
  // below.
  const Bytes bytes = writer.createICOData();
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  const Outcome r = run({"extract", file.string(), "-o", tmp.path().string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(tmp.path() / "16-16x16.png"));
  // The second file with a taken name gets "-2" before the extension instead of overwriting the
  // first.
  EXPECT_TRUE(fs::exists(tmp.path() / "16-16x16-2.png"));
}

// Writes the bytes to path, replacing any file already there.
void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Checks two limits with hostile files. One is an .icns of eight large elements. The other is an
// .ico built by icoSharingOneImage from 65535 and one black 256x256 PNG.
TEST(IconCommands, FilesCostingMoreThanTheBudgetStopWithAClearMessage) {
  TempFolder tmp;
  const fs::path huge = tmp.path() / "huge.icns";
  writeBytes(huge, hostile::icnsOfEightHugeElements());
  const fs::path many = tmp.path() / "many.ico";
  writeBytes(many, hostile::icoSharingOneImage(65535, hostile::blackPNG(256, 256)));
  const fs::path out = tmp.path() / "out";

  const Outcome hugeOut = run({"extract", huge.string(), "-o", out.string()});
  EXPECT_EQ(hugeOut.status, 1);
  // Extract stops before ic10 with the 33,554,432-pixel budget. is_empty below would throw on a
  // missing folder, so out must exist yet hold no PNG, and nothing is printed.
  EXPECT_EQ(hugeOut.err, "sigilcraft extract: stopped before \"ic10\": The images of the file "
                         "decode to more than 33,554,432 pixels, more than one icon file may "
                         "use.\n");
  EXPECT_EQ(hugeOut.out, "");
  EXPECT_TRUE(fs::is_empty(out));
  const Outcome listed = run({"inspect", huge.string()});
  // Inspect of the same file succeeds and lists all eight elements.
  EXPECT_EQ(listed.status, 0) << "listing decodes nothing";
  EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 8);

  // The 1,024-image limit stops both commands, with the path in the message. command is a
  // std::string, so it compares with == and joins with + directly.
  for (const std::string command : {"inspect", "extract"}) {
    std::vector<std::string> args{command, many.string()};
    if (command == "extract")
      args.insert(args.end(), {"-o", out.string()});
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_EQ(r.err, "sigilcraft " + command + ": " + many.string() +
                         ": The file holds 65,535 images, more than the 1,024 one icon file may "
                         "hold.\n")
        << command;
  }
}

// A symbolic link named like the first PNG extract writes points at victim.txt. Extract must
// replace the link with its own file and leave victim.txt unchanged.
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
  // symlink_status looks at the entry itself without following it, so this holds only if the link
  // was replaced.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out / "is32-16x16.png")));
  EXPECT_TRUE(gfx::decodePNG(readBytes(out / "is32-16x16.png")).ok());
}

// A file-size limit of 64 bytes makes every PNG write fail part-way. SIGXFSZ is ignored so that an
// over-limit write returns an error ("File too large") instead of the signal ending the process.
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
  // The limit and the signal handler are restored straight after the run, before any check, so
  // later tests write normally.
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // The first element's file fails first. Its quoted path and the system's reason are on err, the
  // run stops with status 1, and nothing is printed.
  EXPECT_NE(r.err.find("sigilcraft extract: cannot write '" + (out / "is32-16x16.png").string() +
                       "': File too large\n"),
            std::string::npos)
      << r.err;
  // The part-written file must be removed, not left behind.
  EXPECT_TRUE(fs::is_empty(out)) << "no part-written or temporary file is left";
}

} // namespace

namespace {

// A damaged file: what could be read is listed, then one line says the file is damaged (with
// a count, never a line per damaged element), and the status is 1; a file that gives no image
// at all says only that.
TEST(IconCommands, DamagedFilesSayTheyAreDamagedInOneLine) {
  TempFolder tmp;
  // Writes a copy of a test file cut to keep bytes. The name holds both keep and source, so cuts
  // never collide. std::min keeps resize from padding a file shorter than keep.
  const auto cut = [&](const std::string& source, std::size_t keep) {
    const fs::path file = tmp.path() / ("cut-" + std::to_string(keep) + "-" + source);
    auto bytes = readBytes(data(source));
    bytes.resize(std::min(keep, bytes.size()));
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file.string();
  };
  const struct {
    std::string file;
    // The identifiers inspect must still read from each cut. The 16- and 30-byte cuts leave no
    // image at all.
    std::vector<std::string> listed; // identifiers inspect lists; none: no image at all
  } cases[] = {
      {cut("png2icns.icns", 12410), {"is32", "il32", "ih32", "it32"}},
      {cut("icotool-32bit.ico", 8090), {"16", "32"}},
      {cut("png2icns.icns", 16), {}},
      {cut("icotool-32bit.ico", 30), {}},
  };
  for (const auto& c : cases) {
    for (const char* command : {"inspect", "extract"}) {
      SCOPED_TRACE(std::string(command) + " " + c.file);
      const fs::path folder = tmp.path() / "out";
      // The out folder is removed before every run, so files from an earlier case cannot pass the
      // is_regular_file check.
      fs::remove_all(folder);
      std::vector<std::string> args{command, c.file};
      if (std::string(command) == "extract")
        args.insert(args.end(), {"-o", folder.string()});
      const Outcome r = run(args);
      EXPECT_EQ(r.status, 1);
      const std::string head = "sigilcraft " + std::string(command) + ": '" + c.file + "' ";
      // Finds the start of the last line by searching from before the final newline. For err
      // "a\nb\n" (size 4) the search starts at 2 and finds 1, so last is "b\n". With one line it
      // finds none and last is all of err.
      const std::size_t lastLine = r.err.rfind('\n', r.err.size() - 2);
      const std::string last = r.err.substr(lastLine == std::string::npos ? 0 : lastLine + 1);
      // rfind(prefix, 0) == 0 is a starts-with test on the last line.
      EXPECT_EQ(last.rfind(c.listed.empty()
                               ? head + "holds no image that can be read: it is damaged, "
                               : head + "is damaged: ",
                           0),
                0u)
          << r.err;
      // At most two lines, so damage is never reported element by element.
      EXPECT_LE(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
      std::istringstream lines(r.out);
      std::vector<std::string> listed;
      for (std::string line; std::getline(lines, line);) {
        if (std::string(command) == "extract") {
          EXPECT_TRUE(fs::is_regular_file(line)) << line;
        }
        // An inspect line is reduced to its identifier, the text before the first space. An
        // extract line is kept as the written path.
        listed.push_back(std::string(command) == "inspect" ? line.substr(0, line.find(' ')) : line);
      }
      if (std::string(command) == "inspect")
        EXPECT_EQ(listed, c.listed);
      else
        EXPECT_LE(listed.size(), c.listed.size()) << "an image that cannot be decoded is skipped";
    }
  }
}

} // namespace

namespace {

// One element of an .icns file: type, big-endian length, data.
std::string icnsElement(const std::string& type, const std::string& data) {
  // The length counts the 8-byte header (type and length) as well as the data, and is stored most
  // significant byte first. For 256 data bytes, n is 264 and the bytes are 0, 0, 1, 8.
  const std::uint32_t n = std::uint32_t(8 + data.size());
  const char length[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
  return type + std::string(length, 4) + data;
}

// The whole file is itself one element of type "icns", whose data is the other elements one after
// another.
std::string icnsFile(const std::string& elements) {
  return icnsElement("icns", elements);
}

// The old one-bit images (image bits, then mask bits) are extracted like any other: black
// where an image bit is set, transparent where a mask bit is clear.
TEST(ExtractCommand, OneBitImagesAreExtractedWithTheirMasks) {
  TempFolder tmp;
  // bits is a 32x32 one-bit plane: 4 bytes a row for 32 rows makes 128. bits16 is 16x16 at 2 bytes
  // a row, left all clear.
  std::string bits(128, '\0'), bits16(32, '\0');
  // Rows 8 to 23, bytes 1 and 2 of each row, set pixels x = 8 to 23: a 16x16 square in the middle.
  for (int y = 8; y < 24; ++y)
    bits[std::size_t(y * 4 + 1)] = bits[std::size_t(y * 4 + 2)] = char(0xFF);
  const fs::path old = tmp.path() / "old.icns";
  std::ofstream(old, std::ios::binary)
      << icnsFile(icnsElement("ICN#", bits + bits) + icnsElement("ics#", bits16 + bits16));
  const fs::path out = tmp.path() / "out";
  const Outcome r = run({"extract", old.string(), "-o", out.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            (out / "ICN#-32x32.png").string() + "\n" + (out / "ics#-16x16.png").string() + "\n");
  const auto decoded = gfx::decodePNGStraight(readBytes(out / "ICN#-32x32.png"));
  ASSERT_TRUE(decoded);
  const auto pixel = [&](int x, int y) {
    const auto& rgba = decoded.value().image.rgba;
    // Rows of 32 pixels at 4 bytes each. Pixel (10, 10) starts at (10 * 32 + 10) * 4 = 1320.
    const std::size_t at = std::size_t(y * 32 + x) * 4;
    return std::vector<int>{rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
  };
  EXPECT_EQ(pixel(10, 10), (std::vector<int>{0, 0, 0, 255})) << "set image and mask bits";
  // (2, 2) lies outside the square, so its mask bit is clear. The pixel is written as white with
  // alpha 0.
  EXPECT_EQ(pixel(2, 2), (std::vector<int>{255, 255, 255, 0})) << "clear mask bit";
}

// Files as today's tools write them: metadata is noted, an unknown chunk is a warning (the
// file is not damaged), the dark-appearance set is listed as dark and extracted with "-dark".
TEST(IconCommands, ModernFilesListAndExtractWithNotesAndTheDarkSet) {
  // argb.icns holds "info" and "name" chunks. Each is reported as a note on err and skipped, and
  // the status stays 0.
  const Outcome argb = run({"inspect", data("argb.icns")});
  EXPECT_EQ(argb.status, 0) << argb.err;
  EXPECT_EQ(argb.out, "ic04  16x16      argb        72\n"
                      "ic05  32x32      png         72\n"
                      "sb24  24x24      argb        72\n");
  EXPECT_EQ(argb.err, "sigilcraft inspect: note: " + data("argb.icns") +
                          ": the \"info\" chunk (36 bytes) holds metadata, not an image; skipped\n"
                          "sigilcraft inspect: note: " +
                          data("argb.icns") +
                          ": the \"name\" chunk (5 bytes) holds metadata, not an image; skipped\n");

  // An unknown "zz99" chunk is reported as a warning and skipped, but the status stays 0, since
  // the file is not damaged.
  const Outcome dark = run({"inspect", "--json", data("dark-set.icns")});
  EXPECT_EQ(dark.status, 0) << dark.err;
  EXPECT_EQ(dark.err, "sigilcraft inspect: warning: " + data("dark-set.icns") +
                          ": the chunk of unknown type \"zz99\" (5 bytes) is not an image this "
                          "reader knows; skipped\n");
  const auto rows = nlohmann::json::parse(dark.out);
  ASSERT_EQ(rows.size(), 3u) << dark.out;
  EXPECT_EQ(rows[0]["dark"], false);
  EXPECT_EQ(rows[1]["dark"], true);
  EXPECT_EQ(rows[2]["identifier"], "il32");
  EXPECT_EQ(rows[2]["dark"], true);
  // The text form marks a dark element with a trailing "dark" column.
  EXPECT_NE(
      run({"inspect", data("dark-set.icns")}).out.find("il32  32x32      rle24+mask  72  dark"),
      std::string::npos);

  TempFolder tmp;
  const Outcome extracted = run({"extract", data("dark-set.icns"), "-o", tmp.path().string()});
  EXPECT_EQ(extracted.status, 0) << extracted.err;
  // A dark element gets "-dark" before .png. The plain and dark icp4 images therefore differ by
  // name without a numeric suffix.
  EXPECT_EQ(extracted.out, (tmp.path() / "icp4-16x16.png").string() + "\n" +
                               (tmp.path() / "icp4-16x16-dark.png").string() + "\n" +
                               (tmp.path() / "il32-32x32-dark.png").string() + "\n");
}

// Extraction writes the pixels the file holds: the colour of a nearly transparent pixel of a
// PNG element is not changed by a premultiplied copy.
TEST(ExtractCommand, NearlyTransparentColoursAreWrittenAsStored) {
  TempFolder tmp;
  const fs::path out = tmp.path() / "out";
  const Outcome r = run({"extract", data("argb.icns"), "-o", out.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const auto& [written, source] :
       std::vector<std::pair<std::string, std::string>>{{"ic04-16x16.png", "argb-16.png"},
                                                        {"ic05-32x32.png", "argb-32.png"},
                                                        {"sb24-24x24.png", "argb-24.png"}}) {
    // Both files are decoded without premultiplying, so the stored colour of a nearly transparent
    // pixel survives for the comparison.
    const auto got = gfx::decodePNGStraight(readBytes(out / written));
    const auto want = gfx::decodePNGStraight(readBytes(data(source)));
    ASSERT_TRUE(got && want) << written;
    // Exact byte equality of all pixels, with no tolerance, unlike the extract test above.
    EXPECT_TRUE(got.value().image.rgba == want.value().image.rgba) << written;
  }
}

} // namespace
