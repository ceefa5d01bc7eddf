#pragma once

// Running the independent tools the format tests compare with: each from its Debian location
// with an argument vector (no shell), its output kept in files of a private folder.
#include "IconTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace icontest {

namespace fs = std::filesystem;

// A private folder for one test suite, removed with everything in it.
class TempFolder {
public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "sigil-readback-XXXXXX").string();
    if (::mkdtemp(pattern.data()))
      mPath = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!mPath.empty())
      fs::remove_all(mPath, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const fs::path& path() const { return mPath; }

private:
  fs::path mPath;
};

struct Tool {
  const char* program; // absolute: a same-named program earlier on PATH must not stand in
  const char* package; // the Debian package that installs it (Pillow, for python3)
};

constexpr Tool kIcotool{"/usr/bin/icotool", "icoutils"};
constexpr Tool kIcns2png{"/usr/bin/icns2png", "icnsutils"};
constexpr Tool kConvert{"/usr/bin/convert", "imagemagick"};
constexpr Tool kPython{"/usr/bin/python3", "python3-pil"};

struct ToolRun {
  int exitStatus = -1;
  std::string out;
  std::string err;
};

inline std::string readText(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = readBytes(path.string());
  return {bytes.begin(), bytes.end()};
}

// Runs the tool with stdout and stderr sent to files in `folder`. A test failure says why when
// it cannot be started or does not finish with status 0, and which package provides it.
inline void runTool(const Tool& tool, const std::vector<std::string>& arguments,
                    const fs::path& folder, ToolRun& run) {
  ASSERT_EQ(::access(tool.program, X_OK), 0)
      << tool.program << " is missing: install the Debian package " << tool.package;
  std::vector<std::string> argv{tool.program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> cargv;
  for (std::string& a : argv)
    cargv.push_back(a.data());
  cargv.push_back(nullptr);

  const fs::path outFile = folder / "tool.stdout", errFile = folder / "tool.stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, tool.program, &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_EQ(spawned, 0) << tool.program << " cannot be started (" << std::strerror(spawned)
                        << "): install the Debian package " << tool.package;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = readText(outFile);
  run.err = readText(errFile);
  ASSERT_EQ(run.exitStatus, 0) << tool.program << " failed:\n"
                               << run.err << run.out << "(it needs the Debian package "
                               << tool.package << ")";
}

} // namespace icontest
