#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <mutex>
#include <string>
#include <vector>

class BuildEngine;

// What `sigilcraft build` tells while it builds and when it ends. Progress goes to stderr: on
// a terminal a bar that moves with every image; otherwise (a log) one line per file written
// with its images and time; nothing when quiet. At the end stdout lists the items written,
// one path a line, or with JSON everything in one object: the items with their sizes, the
// warnings and the errors.
class buildReport {
public:
  enum class progress : int { bar = 0, lines = 1, none = 2 };

  buildReport(std::ostream& out, std::ostream& err, progress style, bool json);

  // Follows one build: the items it writes are noted as they are finished (on the build's
  // thread).
  void follow(BuildEngine& generator);
  // On the calling thread, while the build runs: redraws the bar, prints the lines due.
  void update(const BuildEngine& generator);
  // After the build: the last state of the bar, its errors.
  void ended(const BuildEngine& generator);

  // Said on stderr at once ("sigilcraft build: warning: ..."), and kept for JSON.
  void warning(const std::string& text);
  void error(const std::string& text);

  // Prints the result on stdout.
  void finish(bool cancelled);

private:
  struct item {
    std::filesystem::path path;
    std::int64_t images = 0;
    double seconds = 0;
  };
  void printDueLines();

  std::ostream& mout;
  std::ostream& merr;
  progress mstyle;
  bool mjson;
  std::vector<std::string> mwarnings;
  std::vector<std::string> merrors;

  std::mutex mMutex; // guards the items, written by the build's thread
  std::vector<item> mitems;
  std::size_t mprinted = 0;
  std::chrono::steady_clock::time_point mlastItem;
};
