/*
 * Runs the templates listing, top-level help and version, and some bad command lines through
 * run(), checking output text and exit status. The listing is searched in order, each line from
 * where the previous one was found, so order is checked as well as presence. An unknown command,
 * an unknown option and an empty command line all exit with 2.
 */
#include "CommandRun.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(TemplatesCommand, ListsIconsTargetsStylesAndFills) {
  const Outcome r = run({"templates"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Icons in template order, each before its targets and styles.
  size_t at = 0;
  for (const char* line :
       {"My App  (application icon, ID app)", "macOS    target MACO, style path 0/0",
        "* macCustom ", "  macCircle ", "Folder  (folder icon, ID Fold)", "* win10Folder ",
        "Custom  (custom icon, ID Custom)", "* iOSCustom1 ", "Default fills", "appStoreBackground",
        "#26C4FB to #1445E9, 90 degrees", "docLabelColor", "#545454"}) {
    const size_t found = r.out.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n" << r.out;
    // at moves to the match's start, not its end, so consecutive expected strings may share text
    // or sit on one line.
    at = found;
  }
  EXPECT_EQ(r.out.find("* macCircle"), std::string::npos) << "only the applied style is marked";
  EXPECT_NE(r.out.find("solidBlue           Solid background "), std::string::npos) << r.out;
}

TEST(CommandLine, HelpVersionAndErrors) {
  EXPECT_EQ(run({"--help"}).status, 0);
  EXPECT_NE(run({"--help"}).out.find("templates"), std::string::npos);
  EXPECT_EQ(run({"--version"}).out.rfind("sigilcraft ", 0), 0u);
  EXPECT_EQ(run({"templates", "--help"}).status, 0);

  const Outcome unknown = run({"frobnicate"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("unknown command 'frobnicate'"), std::string::npos);
  EXPECT_EQ(run({"templates", "--bogus"}).status, 2);
  EXPECT_EQ(run({}).status, 2);
}

} // namespace
