/*
 * Collects and prints a build's progress and results. follow hooks the engine's itemWritten
 * callback, which runs during the build and appends to mitems under mMutex. update and ended,
 * called from the command's thread, print the queued items as lines or redraw a bar and then relay
 * the engine's warnings and errors. finish lists each distinct item, either as plain paths or as
 * one JSON object that adds sizes, warnings, errors and whether the build was cancelled.
 */
#include "cli/buildReport.h"

#include "engine/BuildEngine.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefix = "sigilcraft build: ";

// The bytes of a file, or of every file inside a folder.
std::uintmax_t sizeOf(const fs::path& item) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(item, ec))) {
    const std::uintmax_t size = fs::file_size(item, ec);
    return ec ? 0 : size;
  }
  std::uintmax_t total = 0;
  for (fs::recursive_directory_iterator it(item, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    if (!it->is_regular_file(kind) || it->is_symlink(kind))
      continue;
    const std::uintmax_t size = it->file_size(kind);
    total += kind ? 0 : size;
  }
  return total;
}

std::string secondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", seconds);
  return text;
}

} // namespace

buildReport::buildReport(std::ostream& out, std::ostream& err, progress style, bool json)
    : mout(out), merr(err), mstyle(style), mjson(json) {}

void buildReport::follow(BuildEngine& generator) {
  {
    std::lock_guard lock(mMutex);
    // Resets the clock so that the first item's seconds count from when following began.
    mlastItem = std::chrono::steady_clock::now();
  }
  // Jobs run one after another: an item took the time since the one before it.
  generator.itemWritten = [this](const fs::path& path, std::int64_t images) {
    std::lock_guard lock(mMutex);
    const auto now = std::chrono::steady_clock::now();
    mitems.push_back({path, images, std::chrono::duration<double>(now - mlastItem).count()});
    mlastItem = now;
  };
}

void buildReport::printDueLines() {
  std::lock_guard lock(mMutex);
  // mprinted remembers how far earlier calls got, so each item is handled once even though update
  // runs every 50 ms. In bar mode the index still advances without printing.
  for (; mprinted < mitems.size(); ++mprinted) {
    const item& made = mitems[mprinted];
    if (mstyle == progress::lines)
      merr << kPrefix << "wrote '" << made.path.string() << "' (" << made.images
           << (made.images == 1 ? " image, " : " images, ") << secondsText(made.seconds) << ")\n";
  }
}

void buildReport::update(const BuildEngine& generator) {
  printDueLines();
  if (mstyle != progress::bar)
    return;
  const std::int64_t total = generator.totalIcons();
  const std::int64_t done = std::min(generator.generatedIcons(), total);
  constexpr int kBarWidth = 24;
  // For example, 30 of 120 images with a width of 24 gives 30*24/120 = 6 '#' characters and 18
  // spaces.
  const int filled = total > 0 ? int(done * kBarWidth / total) : 0;
  std::string caption = generator.progressMainCaption();
  // A long caption is cut to 45 characters plus "...", which is exactly the 48-character limit.
  if (caption.size() > 48)
    caption = caption.substr(0, 45) + "...";
  // "\r" returns to the start of the line, and "\x1b[K" erases whatever a longer earlier caption
  // left behind.
  merr << "\r[" << std::string(std::size_t(filled), '#')
       << std::string(std::size_t(kBarWidth - filled), ' ') << "] " << done << "/" << total << " "
       << caption << "\x1b[K" << std::flush;
}

void buildReport::ended(const BuildEngine& generator) {
  update(generator);
  // Ends the bar's line so that the warnings and errors that follow start on a line of their own.
  if (mstyle == progress::bar)
    merr << "\n";
  for (const std::string& line : generator.warnings())
    warning(line);
  for (const std::string& line : generator.errors())
    error(line);
}

void buildReport::warning(const std::string& text) {
  merr << kPrefix << "warning: " << text << "\n";
  mwarnings.push_back(text);
}

void buildReport::error(const std::string& text) {
  merr << kPrefix << text << "\n";
  merrors.push_back(text);
}

void buildReport::finish(bool cancelled) {
  std::lock_guard lock(mMutex);
  // A set's folder that two jobs wrote into is one item.
  std::vector<item> items;
  // Keeps the first entry for each path in the order written, along with that entry's image count
  // and seconds.
  for (const item& made : mitems)
    if (std::none_of(items.begin(), items.end(),
                     [&made](const item& other) { return other.path == made.path; }))
      items.push_back(made);
  if (!mjson) {
    for (const item& made : items)
      mout << made.path.string() << "\n";
    return;
  }
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  for (const item& made : items) {
    std::error_code ec;
    const bool folder = fs::is_directory(fs::symlink_status(made.path, ec));
    files.push_back({{"path", made.path.string()},
                     {"kind", folder ? "folder" : "file"},
                     {"bytes", sizeOf(made.path)},
                     {"images", made.images},
                     {"seconds", made.seconds}});
  }
  const nlohmann::ordered_json report = {
      {"files", files}, {"warnings", mwarnings}, {"errors", merrors}, {"cancelled", cancelled}};
  mout << report.dump(2) << "\n";
}
