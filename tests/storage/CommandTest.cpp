/*
 * Calls the new and info sub-commands as plain functions and checks their exit status and the text
 * they write to the two streams. One test makes a document with a logo and reads it back through
 * info as JSON and as text. It then checks that an existing package is refused, and replaced under
 * --force. A parameterised suite expects broken corpus packages to fail with a stated reason, and
 * a last test expects control characters in stored names to be printed escaped.
 */
#include "StorageFixture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>

// The sub-commands of this module (declared in cli/commands.h once the command line lists them).
int newCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int infoCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

namespace {

struct CommandRun {
  int status;
  std::string out, err;
};

// Each call gets fresh streams, so no output carries over from one call to the next.
template <class Command>
CommandRun run(Command command, const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = command(args, out, err);
  return {status, out.str(), err.str()};
}

using Commands = StorageFixture;

TEST_F(Commands, NewMakesADocumentThatInfoLists) {
  const std::string logo = writePNG("logo.png", {10, 20, 30, 255}).string();
  const std::string doc = (folder / "Made").string();
  const CommandRun made =
      run(newCommand, {doc, "--logo", logo, "--label", "Hello", "--filetype", "PDF"});
  ASSERT_EQ(made.status, 0) << made.err;
  // newCommand adds the package extension to the path it was given and prints the resulting path
  // followed by a newline.
  EXPECT_EQ(made.out, doc + ".sigilcraft\n");

  const CommandRun listed = run(infoCommand, {doc + ".sigilcraft", "--json"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  const auto listing = nlohmann::json::parse(listed.out);
  // JSON equality compares every key, so the listing must hold a record with exactly these six
  // values, including the source path of the logo.
  const nlohmann::json logoRecord{
      {"ID", "sharedLogo"}, {"name", "logo.png"}, {"file", "sharedLogo-001.png"},
      {"present", true},    {"source", logo},     {"stale", false}};
  const auto& images = listing.at("images");
  EXPECT_NE(std::find(images.begin(), images.end(), logoRecord), images.end()) << listed.out;
  const CommandRun text = run(infoCommand, {doc + ".sigilcraft"});
  ASSERT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("    macOS [MACO]: style macCustom, 1 layer\n"), std::string::npos)
      << text.out;

  const CommandRun again = run(newCommand, {doc});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("already exists"), std::string::npos);
  EXPECT_EQ(run(newCommand, {doc, "--force"}).status, 0);
  // The replacement was made without --logo, so its listing must no longer mention the logo's
  // stored file.
  EXPECT_EQ(run(infoCommand, {doc + ".sigilcraft", "--json"}).out.find("sharedLogo-001"),
            std::string::npos)
      << "--force replaced the document";
}

struct RefusedCase {
  const char* name;
  std::vector<std::string> args;
  const char* errorText;
};

class InfoRefuses : public StorageFixture, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(InfoRefuses, ExitsNonZeroWithTheReason) {
  std::vector<std::string> args = GetParam().args;
  // Arguments starting with corpus: become paths in the test data storage folder. rfind at
  // position 0 is a starts-with test, and substr(7) drops the seven-character prefix.
  for (std::string& arg : args)
    if (arg.rfind("corpus:", 0) == 0)
      arg = std::string(SIGIL_TEST_DATA_DIR) + "/storage/" + arg.substr(7);
  const CommandRun r = run(infoCommand, args);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find(GetParam().errorText), std::string::npos) << r.err;
}

// The lambda names each test after its case. noDocument passes no arguments at all.
INSTANTIATE_TEST_SUITE_P(
    Documents, InfoRefuses,
    ::testing::Values(
        RefusedCase{
            "plainFile", {"corpus:plain-file.sigilcraft"}, "file is not a document package."},
        RefusedCase{"noInfo", {"corpus:no-info.sigilcraft"}, "file appears to be corrupted."},
        RefusedCase{"emptyMain",
                    {"corpus:empty-main.sigilcraft"},
                    "Unable to understand the data in empty-main.sigilcraft."},
        RefusedCase{"newerBuild",
                    {"corpus:newer-build.sigilcraft"},
                    "was created with a newer version of \"Sigilcraft\"."},
        RefusedCase{"noDocument", {}, "the document is missing"}),
    [](const auto& param) { return std::string(param.param.name); });

// The newer-build package that info refuses in the suite above opens once --open-anyway is given.
TEST_F(Commands, OpenAnywayReadsANewerDocument) {
  const CommandRun r =
      run(infoCommand,
          {std::string(SIGIL_TEST_DATA_DIR) + "/storage/newer-build.sigilcraft", "--open-anyway"});
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(Commands, InfoShowsControlCharactersOfNamesEscaped) {
  const std::string doc = (folder / "Names").string();
  ASSERT_EQ(run(newCommand, {doc}).status, 0);
  // A title-setting escape, a bell, a C1 control sequence introducer, then plain UTF-8: the
  // property list holds them as character references, as a crafted document would.
  const fs::path mainData = fs::path(doc + ".sigilcraft") / "mainData.plist";
  std::string xml = readText(mainData);
  const std::string name = "<string>My App</string>";
  ASSERT_NE(xml.find(name), std::string::npos);
  xml.replace(xml.find(name), name.size(),
              "<string>Evil&#x1B;]0;pwned&#x07;&#x9B;2J\xc3\xa9&#x7F;</string>");
  writeText(mainData, xml);

  const CommandRun text = run(infoCommand, {doc + ".sigilcraft"});
  ASSERT_EQ(text.status, 0) << text.err;
  // Text output writes each control character as a backslash-x hex escape and leaves the UTF-8
  // bytes as they are. The JSON form below uses backslash-u escapes instead.
  EXPECT_NE(text.out.find("  Evil\\x1B]0;pwned\\x07\\x9B2J\xc3\xa9\\x7F (application)\n"),
            std::string::npos)
      << text.out;
  const CommandRun json = run(infoCommand, {doc + ".sigilcraft", "--json"});
  EXPECT_NE(json.out.find("\"name\": \"Evil\\u001b]0;pwned\\u0007\\u009B2J\xc3\xa9\\u007F\""),
            std::string::npos)
      << json.out;
  // Where char is signed, bytes from 0x80 up are negative and are not counted. This check
  // therefore catches raw C0 controls other than newline, and DEL, while the multi-byte UTF-8
  // sequence passes.
  for (const std::string& out : {text.out, json.out})
    EXPECT_EQ(std::count_if(out.begin(), out.end(),
                            [](char c) { return (c >= 0 && c < 0x20 && c != '\n') || c == 0x7f; }),
              0);
}

} // namespace
