// The top level of the command line: mistyped commands and options, and what reaches the
// editor rather than the command line.
#include "CommandRun.h"
#include "cli/suggestion.h"

#include <gtest/gtest.h>

namespace {

struct Typo {
  std::vector<std::string> args;
  std::string err;
};

TEST(CommandLine, AMistypedCommandOrOptionGetsOneLineAndTheHint) {
  const std::string hint = "Run 'sigilcraft --help' for the commands.\n";
  const Typo cases[] = {
      {{"biuld", "doc", "-o", "x"},
       "sigilcraft: unknown command 'biuld' (did you mean 'build'?)\n" + hint},
      {{"BUILD"}, "sigilcraft: unknown command 'BUILD' (did you mean 'build'?)\n" + hint},
      {{"rendr"}, "sigilcraft: unknown command 'rendr' (did you mean 'render'?)\n" + hint},
      {{"frobnicate"}, "sigilcraft: unknown command 'frobnicate'\n" + hint},
      {{"--frobnicate"},
       "sigilcraft: unknown option '--frobnicate'\nUsage: sigilcraft <command> [options]\n" + hint},
      {{"missing/Doc.sigilcraft"},
       "sigilcraft: 'missing/Doc.sigilcraft' is neither a command nor an existing file\n" + hint},
  };
  for (const Typo& c : cases) {
    SCOPED_TRACE(c.args.front());
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

TEST(CommandLine, SuggestionsAreSlipsOfTheFingersOnly) {
  const std::vector<std::string> names{"build", "render", "export", "info", "new"};
  EXPECT_EQ(closestWord("biuld", names), "build");    // neighbours swapped
  EXPECT_EQ(closestWord("buld", names), "build");     // a letter dropped
  EXPECT_EQ(closestWord("exportt", names), "export"); // a letter added
  EXPECT_EQ(closestWord("nwe", names), "new");
  EXPECT_EQ(closestWord("in", names), std::nullopt) << "half of a short word is no slip";
  EXPECT_EQ(closestWord("gallery", names), std::nullopt);
  EXPECT_EQ(editDistance("biuld", "build"), 1u);
  EXPECT_EQ(editDistance("", "new"), 3u);
}

// Which arguments reach the editor: only files that exist (or none at all).
TEST(CommandLine, OnlyExistingFilesOpenTheEditor) {
  EXPECT_FALSE(isCommandLineRequest({}));
  EXPECT_FALSE(isCommandLineRequest({SIGIL_SOURCE_DIR "/resources/examples/Demo.sigilcraft"}));
  EXPECT_FALSE(isCommandLineRequest({"--", "-file-with-a-dash"}));
  EXPECT_TRUE(isCommandLineRequest({"build", "x"}));
  EXPECT_TRUE(isCommandLineRequest({"--bogus"}));
  EXPECT_TRUE(isCommandLineRequest({"biuld", "doc"}));
  EXPECT_TRUE(isCommandLineRequest({"/no/such/Doc.sigilcraft"}));
}

// The program itself, with and without a display: a typo never starts the editor (which
// without a display would abort, and with one would open a window).
TEST(CommandLine, ATypoNeverStartsTheEditorWithOrWithoutADisplay) {
  const std::vector<std::vector<std::string>> environments{
      {"DISPLAY", "WAYLAND_DISPLAY"},
      // A display nobody answers: the editor, started by mistake, would abort here.
      {"DISPLAY=:97", "WAYLAND_DISPLAY"},
  };
  for (const auto& environment : environments) {
    SCOPED_TRACE(environment.front());
    const Outcome r = runCapturing({"biuld", "doc", "-o", "x"}, environment);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err.rfind("sigilcraft: unknown command 'biuld' (did you mean 'build'?)\n", 0), 0u)
        << r.err;
  }
}

} // namespace
