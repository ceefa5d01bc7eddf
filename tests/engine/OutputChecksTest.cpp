/*
 * Build-level checks: a build refuses, with one error line each, elements that their output file
 * format cannot hold, a second element with an ID already used in the same job, and a set folder
 * whose path is a symbolic link, while it still writes everything else. Each test opens the demo
 * document, replaces or picks a target's export options, runs Build into a temporary folder, and
 * then compares the generator's error lines and reads back the files that were written. builtSizes
 * reopens a built .icns or .ico to list what it really contains.
 */
#include "BuildEngineTestSupport.h"
#include "BuildTestSupport.h"
#include "engine/IRExportOptions.h"
#include "engine/IROutputFiles.h"
#include "iconfile/iconReader.h"

#include <gtest/gtest.h>

namespace {

using namespace buildtest;

// Every test element is written at 72 dpi, so only its ID and size vary.
DictionaryPtr element(const char* id, int width, int height) {
  return IRExportOptions::makeElement(id, width, height, 72);
}

// The pixel size of every element of a built .icns or .ico, by identifier.
std::vector<std::pair<std::string, IconSize>> builtSizes(const fs::path& file) {
  // The extension picks the reader, and anything other than .icns is read as an ICO. If reading
  // fails the list is empty, and an element whose picture cannot be decoded is listed with a
  // default IconSize.
  const auto bytes = readFile(file);
  std::vector<std::string> errors;
  const auto reader = file.extension() == ".icns" ? iconReader::readICNSData(bytes, errors)
                                                  : iconReader::readICOData(bytes, errors);
  std::vector<std::pair<std::string, IconSize>> sizes;
  if (reader)
    for (const IconElementPtr& e : reader->elements) {
      const IconPicturePtr picture = reader->decodedPicture(*e);
      sizes.emplace_back(e->identifierText(),
                         picture ? IconSize{picture->width(), picture->height()} : IconSize{});
    }
  return sizes;
}

// The three jobs cover fixed-size ICNS types given the wrong size, a type that cannot be written,
// and ICO entries outside 1 to 256 px a side. Non-square 20×30 is accepted, as the ICO bound
// applies to each side. The errors come in job order and then element order.
TEST(BuildOutputChecks, ElementsTheirFileCannotHoldAreRefusedByName) {
  auto document = openDemo();
  const auto target = appTarget(*document, "MACO");
  target->setExportOptions(
      {IRExportOptions::makeJob("mac", IRExportOptions::kICNS, IRExportOptions::kICNS,
                                {element("ic09", 1, 1), element("ic08", 3, 16384),
                                 element("ics#", 16, 16), element("ic07", 128, 128),
                                 element("is32", 16, 16)}),
       IRExportOptions::makeJob("win", IRExportOptions::kICO, IRExportOptions::kICO,
                                {element("3", 3, 16384), element("0", 0, 0),
                                 element("300", 300, 300), element("16", 16, 16),
                                 element("256", 256, 256), element("20", 20, 30)}),
       IRExportOptions::makeJob("none", IRExportOptions::kICNS, IRExportOptions::kICNS,
                                {element("ic10", 8192, 8192)})});
  TempFolder out;
  Build build;
  build.run(*document, {target}, out.path());
  EXPECT_EQ(build.generator->errors(),
            (std::vector<std::string>{
                "Not created \"ic09\": an .icns element of type ic09 holds 512 x 512 pixels, not "
                "1 x 1",
                "Not created \"ic08\": an .icns element of type ic08 holds 256 x 256 pixels, not "
                "3 x 16384",
                "Not created \"ics#\": .icns files hold no element type \"ics#\" that can be "
                "written",
                "Not created \"3\": an .ico entry holds 1 to 256 pixels a side, not 3 x 16384",
                "Not created \"0\": an .ico entry holds 1 to 256 pixels a side, not 0 x 0",
                "Not created \"300\": an .ico entry holds 1 to 256 pixels a side, not 300 x 300",
                "Not created \"ic10\": an .icns element of type ic10 holds 1024 x 1024 pixels, "
                "not 8192 x 8192"}));
  // Job "none" loses its only element, so no file is created for it at all.
  EXPECT_FALSE(fs::exists(out / "none.icns")) << "a file of no elements is not written";
  EXPECT_EQ(builtSizes(out / "mac.icns"), (std::vector<std::pair<std::string, IconSize>>{
                                              {"ic07", {128, 128}}, {"is32", {16, 16}}}));
  EXPECT_EQ(builtSizes(out / "win.ico"),
            (std::vector<std::pair<std::string, IconSize>>{
                {"16", {16, 16}}, {"256", {256, 256}}, {"20", {20, 30}}}));
}

// Duplicate IDs are checked within one job. A PNG job with no file type is written as a folder
// named after the job, holding one file per element.
TEST(BuildOutputChecks, ASecondElementWithTheSameIDIsRefused) {
  auto document = openDemo();
  const auto target = appTarget(*document, "MACO");
  target->setExportOptions(
      {IRExportOptions::makeJob(
           "set", IRExportOptions::kPNG, {},
           {element("a.png", 20, 20), element("b.png", 8, 8), element("a.png", 40, 40)}),
       IRExportOptions::makeJob("mac", IRExportOptions::kICNS, IRExportOptions::kICNS,
                                {element("is32", 16, 16), element("is32", 16, 16)})});
  TempFolder out;
  Build build;
  build.run(*document, {target}, out.path());
  EXPECT_EQ(build.generator->errors(),
            (std::vector<std::string>{
                "Not created the second \"a.png\" of \"set\": another element of it has that ID",
                "Not created the second \"is32\" of \"mac\": another element of it has that ID"}));
  // The second "a.png" is 40 px wide and the first is 20 px, so a width of 20 shows that the first
  // one was kept.
  const auto first = gfx::decodePNG(readFile(out / "set" / "a.png"));
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->bitmap.width(), 20) << "the first element is the one built";
  EXPECT_EQ(elementIDs(out / "mac.icns"), std::vector<std::string>{"is32"});
}

// "iOS App Icon" is the default iOS set folder, and here it is replaced by a link into another
// temporary folder.
TEST(BuildOutputChecks, ASetFolderThatIsALinkIsNotWrittenThrough) {
  auto document = openDemo();
  TempFolder out, elsewhere;
  fs::create_directory_symlink(elsewhere.path(), out / "iOS App Icon");
  Build build;
  build.run(*document, {appTarget(*document, "iOS")}, out.path());
  EXPECT_TRUE(entries(elsewhere.path()).empty()) << "nothing written where the link points";
  EXPECT_EQ(build.generator->errors(),
            std::vector<std::string>{"Not created \"iOS App Icon\": it is a symbolic link, which "
                                     "a build does not write through"});
  EXPECT_TRUE(fs::is_symlink(out / "iOS App Icon")) << "the user's link is left alone";

  // A file in the folder's place is refused the same way; a real folder is taken as it is.
  EXPECT_EQ(IROutputFiles::makeSetFolder(out / "iOS App Icon"),
            "it is a symbolic link, which a build does not write through");
  writeText(out / "file", "x");
  EXPECT_EQ(IROutputFiles::makeSetFolder(out / "file"), "File exists");
  EXPECT_EQ(IROutputFiles::makeSetFolder(out / "new"), std::nullopt);
  // Calling it again on a folder it already made also succeeds, and symlink_status confirms the
  // path is a real directory, not a link.
  EXPECT_EQ(IROutputFiles::makeSetFolder(out / "new"), std::nullopt);
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(out / "new")));
}

TEST(BuildOutputChecks, ASingleItemDestinationMayBeTheUsersOwnLink) {
  auto document = openDemo();
  TempFolder out, elsewhere;
  fs::create_directory_symlink(elsewhere.path(), out / "chosen");
  Build build;
  // With the fourth argument true, as here, the destination itself may be the user's link, and the
  // build writes through it. The 12 files are the 12 elements of the default iOS job.
  build.run(*document, {appTarget(*document, "iOS")}, out / "chosen", true);
  EXPECT_TRUE(build.generator->errors().empty());
  EXPECT_EQ(entries(elsewhere.path()).size(), 12u);
}

} // namespace
