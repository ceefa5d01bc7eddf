// build straight from a logo picture, every icon with --all, and what a build reports: the
// lines of a log, --quiet, --json.
#include "CommandRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

namespace fs = std::filesystem;

// Adjacent string literals join here, so SIGIL_SOURCE_DIR and SIGIL_TEST_DATA_DIR must each be a
// string literal given at compile time.
const std::string kLogo = SIGIL_SOURCE_DIR "/resources/examples/logo.svg";
// A 3 x 3 picture, soft for every large icon.
const std::string kSmallLogo = SIGIL_TEST_DATA_DIR "/render/codec/rgba8.png";

// Reads in binary mode so that the bytes compare exactly. A file that cannot be opened gives an
// empty string, not an error.
std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file under the folder, by its path inside it, with its bytes.
std::map<std::string, std::string> filesUnder(const fs::path& folder) {
  // Keys are paths relative to the folder, so two output folders with the same layout give the
  // same keys. Folders such as an .iconset appear only through the files inside them.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).string()] = readBytes(entry.path());
  return files;
}

// Lists only the top level, by name. A set is used because directory_iterator gives no fixed
// order.
std::set<std::string> entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

class BuildFromLogo : public ::testing::Test {
protected:
  // Each test gets its own new folder, and TearDown removes it with everything built into it.
  void SetUp() override {
    // mkdtemp needs a writable buffer that ends in XXXXXX. It fills those characters in place,
    // which is why pattern.data() is passed rather than a copy.
    std::string pattern = (fs::temp_directory_path() / "sigil-logo-XXXXXX").string();
    folder = ::mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
};

// The picture gives the same files as a document made by `new --logo` would, and nothing but
// the files is written.
TEST_F(BuildFromLogo, BuildsWhatADocumentMadeByNewWouldBuild) {
  // Both outputs go inside the fixture folder so that the entries check further down can prove
  // nothing else was written there.
  const fs::path straight = folder / "straight", viaNew = folder / "via-new";
  // Both builds take the same flags so that the bytes of their files can be compared.
  const Outcome built = run({"build", kLogo, "--no-compress", "-o", straight.string()});
  ASSERT_EQ(built.status, 0) << built.err;
  // A build from the full-size logo gives no warning, so stderr stays empty.
  EXPECT_EQ(built.err, "");

  // `new` writes a document at this path, and it is expected to be the only document in the
  // folder.
  const std::string doc = (folder / "Made.sigilcraft").string();
  ASSERT_EQ(run({"new", doc, "--logo", kLogo}).status, 0);
  ASSERT_EQ(run({"build", doc, "--no-compress", "-o", viaNew.string()}).status, 0);

  const auto expected = filesUnder(viaNew);
  const auto got = filesUnder(straight);
  // Without this floor, two empty folders would pass every comparison below.
  ASSERT_GE(expected.size(), 10u) << "every target of the application icon";
  std::set<std::string> expectedNames, gotNames;
  for (const auto& [name, bytes] : expected)
    expectedNames.insert(name);
  for (const auto& [name, bytes] : got)
    gotNames.insert(name);
  // The names are compared first, and bytes only for names found in both maps. A missing file then
  // fails once here, rather than making `at` throw.
  EXPECT_EQ(gotNames, expectedNames);
  for (const auto& [name, bytes] : expected) {
    if (got.count(name)) {
      EXPECT_TRUE(got.at(name) == bytes) << name << " differs";
    }
  }
  // The straight build left no document behind: Made.sigilcraft came from `new`.
  EXPECT_EQ(entries(folder), (std::set<std::string>{"straight", "via-new", "Made.sigilcraft"}))
      << "without --save no document is written";
  // stdout lists each written file as its full path on a line of its own.
  for (const fs::path& item : {straight / "macOS App icon.icns", straight / "Windows App icon.ico"})
    EXPECT_NE(built.out.find(item.string() + "\n"), std::string::npos) << built.out;
}

// --save takes a name without an extension, and the document appears as Kept.sigilcraft, a folder
// holding mainData.plist.
TEST_F(BuildFromLogo, SaveKeepsTheDocumentAndNeverReplacesOne) {
  const fs::path out = folder / "out";
  const fs::path doc = folder / "Kept.sigilcraft";
  const Outcome saved = run({"build", kLogo, "--icon", "folder", "--target", "MACO", "--save",
                             (folder / "Kept").string(), "-o", out.string()});
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_TRUE(fs::is_regular_file(doc / "mainData.plist"));
  EXPECT_EQ(run({"info", doc.string()}).status, 0);
  // One --icon and one --target give exactly one output file.
  ASSERT_EQ(entries(out).size(), 1u);
  EXPECT_EQ(fs::path(*entries(out).begin()).extension(), ".icns");

  const std::string before = readBytes(doc / "mainData.plist");
  // Saving over the document made above must fail with status 1 and leave its plist byte for byte
  // the same.
  const Outcome again = run({"build", kLogo, "--save", doc.string(), "-o", out.string()});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err,
            "sigilcraft build: '" + doc.string() + "' already exists; --save replaces nothing\n");
  EXPECT_EQ(readBytes(doc / "mainData.plist"), before);
}

// One refused command line, with its exit status and its exact stderr.
struct Refusal {
  std::vector<std::string> args;
  int status;
  std::string err;
};

TEST_F(BuildFromLogo, RefusesWhatCannotBeBuilt) {
  const fs::path damaged = folder / "damaged.png";
  // The eight bytes of the PNG signature, followed by junk: the file is taken for a PNG, but it
  // cannot be decoded. The length 8 is given explicitly so the string keeps every byte of the
  // literal.
  std::ofstream(damaged, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8) << "garbage";
  const fs::path doc = SIGIL_SOURCE_DIR "/resources/examples/Demo.sigilcraft";
  const std::string out = (folder / "out").string();
  // A picture that fails to load gives status 1. Options that do not fit together give status 2.
  const Refusal cases[] = {
      {{"build", damaged.string(), "-o", out},
       1,
       "sigilcraft build: the image '" + damaged.string() + "' is a damaged PNG picture\n"},
      {{"build", doc.string(), "--save", (folder / "x").string(), "-o", out},
       2,
       "sigilcraft build: --save keeps the document made from a logo picture; '" + doc.string() +
           "' is no picture\n"},
      {{"build", kLogo, "--all", "--icon", "folder", "-o", out},
       2,
       "sigilcraft build: --all builds every icon; it takes no --icon\n"},
  };
  for (const Refusal& c : cases) {
    // args[1] tells the cases apart: the damaged picture, the document, or the logo.
    SCOPED_TRACE(c.args[1]);
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  // The refused --save wrote no document.
  EXPECT_FALSE(fs::exists(folder / "x.sigilcraft"));
}

// --all builds every icon of the document, each into a folder of its name (a --target only in
// the icons that have it); --json lists every item with its real size, and the warnings.
TEST_F(BuildFromLogo, AllIconsAndTheJSONReport) {
  const fs::path out = folder / "all";
  // The 3 x 3 picture makes a warning certain. --target Wind applies only to icons that have that
  // target.
  const Outcome built =
      run({"build", kSmallLogo, "--all", "--target", "Wind", "--json", "-o", out.string()});
  ASSERT_EQ(built.status, 0) << built.err;
  // Each icon gets a folder named after it. The web icon is missing because it has no Windows
  // target.
  EXPECT_EQ(entries(out), (std::set<std::string>{"My App", "Folder", "Disk", "Document", "Custom"}))
      << "the web icon has no Windows target";
  const auto report = nlohmann::json::parse(built.out);
  ASSERT_EQ(report["files"].size(), 5u) << built.out;
  for (const auto& file : report["files"]) {
    const fs::path path = file["path"].get<std::string>();
    SCOPED_TRACE(path);
    EXPECT_EQ(path.parent_path().parent_path(), out);
    EXPECT_EQ(file["kind"], "file");
    // The reported size must match the file on disk, not an estimate.
    EXPECT_EQ(file["bytes"].get<std::uintmax_t>(), fs::file_size(path));
    EXPECT_EQ(file["images"], 4);
    EXPECT_GE(file["seconds"].get<double>(), 0.0);
  }
  // Said where the logo is shown too small: the Windows targets of the two icons that show it.
  ASSERT_EQ(report["warnings"].size(), 2u) << built.out;
  // Each JSON warning is expected on stderr too, in the same order, after the "sigilcraft build:
  // warning: " prefix.
  std::string said;
  for (const auto& warning : report["warnings"]) {
    EXPECT_NE(warning.get<std::string>().find("is 3 pixels; icons up to 256 pixels"),
              std::string::npos)
        << warning;
    said += "sigilcraft build: warning: " + warning.get<std::string>() + "\n";
  }
  // stderr holds the warnings and nothing else.
  EXPECT_EQ(built.err, said);
  EXPECT_EQ(report["errors"].size(), 0u);
  EXPECT_EQ(report["cancelled"], false);
}

// The program itself with stderr going to a file, as in a CI log: one line per file written;
// --quiet says nothing.
TEST_F(BuildFromLogo, ALogGetsOneLinePerFileAndQuietNothing) {
  const fs::path out = folder / "out";
  // runCapturing runs the real executable with stderr sent to a file, so what a log would hold can
  // be checked.
  const Outcome logged =
      runCapturing({"build", kLogo, "--target", "MACO", "--target", "iOS", "-o", out.string()});
  ASSERT_EQ(logged.status, 0) << logged.err;
  const std::string icns = (out / "macOS App icon.icns").string();
  const std::string set = (out / "iOS App Icon").string();
  EXPECT_EQ(logged.out, icns + "\n" + set + "\n");
  // rfind(..., 0) == 0 tests for a prefix: the log's first line starts with the .icns file and its
  // count of 10 images.
  EXPECT_EQ(logged.err.rfind("sigilcraft build: wrote '" + icns + "' (10 images, ", 0), 0u)
      << logged.err;
  EXPECT_NE(logged.err.find("\nsigilcraft build: wrote '" + set + "' ("), std::string::npos)
      << logged.err;
  // Exactly two newlines means one line for each of the two files written.
  EXPECT_EQ(std::count(logged.err.begin(), logged.err.end(), '\n'), 2) << logged.err;

  // --quiet silences stderr but still lists the written path on stdout.
  const Outcome quiet = runCapturing(
      {"build", kLogo, "--quiet", "--target", "MACO", "-o", (folder / "quiet").string()});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.out, (folder / "quiet" / "macOS App icon.icns").string() + "\n");
}

} // namespace
