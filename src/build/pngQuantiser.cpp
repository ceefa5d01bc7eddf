/*
 * Runs an external quantiser program on PNG input. Both public entry points put the input as
 * "in.png" in a new private temporary folder and call quantise. quantise starts the program with
 * its standard output and error going to "output.txt" in that folder, then reads "out.png" back.
 * compressPNGFile then replaces the original file atomically, and compressPNGData returns the new
 * bytes; on failure both leave the input as it was. The folder and everything in it is removed
 * when the privateFolder goes out of scope, so a call's files last only as long as that call.
 */
#include "build/pngQuantiser.h"

#include "base/atomicWrite.h"
#include "base/diag.h"
#include "build/IROutputFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileLogPrefix = "pngQuantiser.compressPNGFile compression failed: ";
constexpr const char* kDataLogPrefix = "pngQuantiser.compressPNGData compression failed: ";
// The quantiser's own messages are short; more than this is cut.
constexpr std::size_t kMaxOutputShown = 4096;

bool isExecutableFile(const fs::path& path) {
  std::error_code ec;
  // is_regular_file rules out a folder of that name; access checks that the file can be executed.
  return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<Bytes> readWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::nullopt;
  // Reads until end of file. Reaching the end sets failbit, which is normal here, so only badbit
  // counts as a read failure.
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad())
    return std::nullopt;
  return bytes;
}

bool writeWholeFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // False if the open, the write or the flush failed, since each sets the stream's state.
  return bool(out.flush());
}

// A folder only this run uses, removed with everything in it when the holder goes.
class privateFolder {
public:
  privateFolder() {
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to "/tmp"; mkdtemp replaces the XXXXXX in place, so it
    // needs the writable buffer from pattern.data().
    std::string pattern =
        (fs::path(tmp && *tmp ? tmp : "/tmp") / "sigilcraft-quantiser-XXXXXX").string();
    // When mkdtemp fails, mpath stays empty, so ok() is false and the destructor removes nothing.
    if (::mkdtemp(pattern.data()))
      mpath = pattern;
  }
  ~privateFolder() {
    if (!mpath.empty()) {
      std::error_code ec;
      // The error_code overload keeps the destructor from throwing.
      fs::remove_all(mpath, ec);
    }
  }
  // A copy would remove the same folder a second time.
  privateFolder(const privateFolder&) = delete;
  privateFolder& operator=(const privateFolder&) = delete;
  bool ok() const { return !mpath.empty(); }
  const fs::path& path() const { return mpath; }

private:
  fs::path mpath;
};

} // namespace

pngQuantiser::pngQuantiser() : mexecutable(findExecutable()) {}

pngQuantiser::pngQuantiser(fs::path executable) : mexecutable(std::move(executable)) {}

fs::path pngQuantiser::findExecutable() {
  std::error_code ec;
  // On Linux this link names the running program; if reading it fails, only the PATH is searched.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path beside = self.parent_path() / kExecutableName;
    if (isExecutableFile(beside))
      return beside;
  }
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    // For example, "/usr/bin::/bin" gives "/usr/bin", "", "/bin"; once no colon is left, rest
    // becomes empty and the loop ends after that last entry.
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (folder.empty())
      continue; // an empty entry would mean the current folder: never trusted here
    const fs::path candidate = fs::path(folder) / kExecutableName;
    if (isExecutableFile(candidate))
      return candidate;
  }
  // An empty path is what quantise reports as NotFound.
  return {};
}

Result<Bytes> pngQuantiser::quantise(const fs::path& folder) const {
  constexpr const char* kWhere = "pngQuantiser.quantise";
  if (mexecutable.empty())
    return Error{ErrorCode::NotFound, kWhere, "the quantiser was not found"};
  const std::string in = (folder / "in.png").string();
  const std::string out = (folder / "out.png").string();
  const std::string messages = (folder / "output.txt").string();
  const std::string program = mexecutable.string();
  std::vector<std::string> args{program, "-f", in, "--output", out};
  std::vector<char*> argv;
  // argv points into the strings in args, so args must stay alive until posix_spawn returns.
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input comes from /dev/null so the child cannot wait for input. Descriptor 1 must be
  // opened on the messages file before dup2 copies it to 2, so that both streams go to that one
  // file.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  // posix_spawn returns an error number rather than setting errno, and that number goes on to
  // ioError.
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    return ioError(kWhere, program, spawned, "cannot run " + program);
  int status = 0;
  // waitpid is retried when a signal interrupts it, so the child is always waited for. The exit
  // status is not read: success is judged by whether out.png exists.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  std::string output;
  if (auto text = readWholeFile(messages)) {
    // At most kMaxOutputShown (4096) bytes are kept, and trailing line breaks are trimmed so the
    // text fits into one log line.
    output.assign(text->begin(),
                  text->begin() + std::ptrdiff_t(std::min(text->size(), kMaxOutputShown)));
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
      output.pop_back();
  }
  std::error_code ec;
  auto quantised = fs::exists(out, ec) ? readWholeFile(out) : std::nullopt;
  if (!quantised)
    return Error{ErrorCode::Io, kWhere, output}; // the quantiser's own words
  return std::move(*quantised);
}

bool pngQuantiser::compressPNGFile(const fs::path& file) const {
  const Result<void> compressed = [&]() -> Result<void> {
    privateFolder folder;
    if (!folder.ok())
      return ioError("pngQuantiser.compressPNGFile", file.string(), errno, "no temporary folder");
    std::error_code ec;
    // The copy goes into the private folder, so the quantiser never writes next to the original
    // file.
    fs::copy_file(file, folder.path() / "in.png", ec);
    if (ec)
      return Error{ErrorCode::Io, "pngQuantiser.compressPNGFile", ec.message(), file.string()};
    const auto quantised = quantise(folder.path());
    if (!quantised)
      return quantised.error();
    // With an atomic write, the file holds either its old contents or the quantised ones, never a
    // mix.
    return writeFileAtomically(file, *quantised);
  }();
  // The lambda gathers every failure into one Result, so there is a single place that logs.
  if (compressed)
    return true;
  diag::log(kFileLogPrefix + compressed.error().message);
  return false;
}

Bytes pngQuantiser::compressPNGData(const Bytes& png) const {
  privateFolder folder;
  // A failed temporary folder or input write returns the input without logging; only a failed
  // quantiser run is logged.
  if (!folder.ok() || !writeWholeFile(folder.path() / "in.png", png))
    return png;
  auto quantised = quantise(folder.path());
  if (quantised)
    return std::move(*quantised);
  diag::log(kDataLogPrefix + quantised.error().message);
  return png;
}
