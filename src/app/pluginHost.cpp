/*
 * Loads shared-library plug-ins from folders, runs each one's entry point with a resolver, and
 * collects the modules they register. Registration callbacks are static and reach the loading host
 * through a thread-local pointer that is set only while the entry point runs. Modules and loaded
 * names are shared state under mMutex. findMethod is the lookup used after loading, so modules are
 * only found once loadFolders has run.
 */
#include "app/pluginHost.h"

#include "app/pluginObject.h"
#include "base/diag.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

#ifndef SIGIL_PLUGIN_FOLDER_FROM_BINDIR
#error "SIGIL_PLUGIN_FOLDER_FROM_BINDIR must give the install's plug-in folder relative to its bin"
#endif

namespace fs = std::filesystem;
namespace pi = pluginInterface;

namespace {

// The host whose plug-in runs its REALPluginMain on this thread: registrations go to it.
thread_local pluginHost* tLoadingHost = nullptr;

// More methods than any module of ours declares: a count beyond it is a corrupt definition.
constexpr uint32_t kMaxMethods = 4096;

// Only objects that are pluginDelegate have an invoker; any other object, or null, gives null.
void* getDelegateInvoker(void* object) {
  if (!object)
    return nullptr;
  const auto* delegate = dynamic_cast<const pluginDelegate*>(pluginObject::fromPlugin(object));
  return delegate ? delegate->invoker() : nullptr;
}

void lockObject(void* object) {
  if (object)
    pluginObject::fromPlugin(object)->lock();
}

void unlockObject(void* object) {
  if (object)
    pluginObject::fromPlugin(object)->unlock();
}

// "CreateBlock( theDelegate as Object ) as Ptr" -> "CreateBlock"
std::string methodName(std::string_view declaration) {
  const size_t start = declaration.find_first_not_of(' ');
  if (start == std::string_view::npos)
    return {};
  // For "  Foo(x)", start is 2 and end stops at '(', giving "Foo". With no space or parenthesis,
  // end is npos and substr takes the rest, so "Quit" stays "Quit".
  const size_t end = declaration.find_first_of(" (", start);
  return std::string(declaration.substr(start, end - start));
}

} // namespace

pluginHost& pluginHost::shared() {
  static pluginHost host;
  return host;
}

std::vector<fs::path> pluginHost::folders(const fs::path& executable) {
  const fs::path beside = executable.parent_path();
  const fs::path installed = (beside / SIGIL_PLUGIN_FOLDER_FROM_BINDIR).lexically_normal();
  // When the relative folder normalizes to the program's own folder, only one entry is returned so
  // that the folder is not scanned twice.
  if (installed == beside.lexically_normal())
    return {beside};
  return {beside, installed};
}

int pluginHost::loadFolders(const std::vector<fs::path>& folders) {
  int loaded = 0;
  for (const fs::path& folder : folders) {
    std::error_code error;
    std::vector<fs::path> files;
    // A directory error ends the scan of that folder; files already collected are still loaded.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
      if (it->path().extension() == ".so" && it->is_regular_file(error))
        files.push_back(it->path());
    // Sorting fixes the load order. Because a duplicate module name is ignored, the module from
    // the first file in sorted order wins.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      {
        std::lock_guard lock(mMutex);
        // Files are matched by file name alone, so a file with the same name in a later folder is
        // skipped and the earlier folder wins.
        if (std::find(mLoadedNames.begin(), mLoadedNames.end(), file.filename().string()) !=
            mLoadedNames.end())
          continue;
      }
      loaded += loadFile(file) ? 1 : 0;
    }
  }
  return loaded;
}

bool pluginHost::loadFile(const fs::path& file) {
  // RTLD_NOW makes unresolved symbols fail here instead of at first call; RTLD_LOCAL keeps one
  // plug-in's symbols out of the others'.
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    diag::log("pluginHost.loadFile unable to load " + file.string() + ": " +
              (why ? why : "unknown error"));
    return false;
  }
  const auto main = reinterpret_cast<pi::mainEntryPoint>(dlsym(library, pi::kMainEntryPoint));
  if (!main) {
    diag::log("pluginHost.loadFile " + file.string() + " is no plug-in: it exports no " +
              pi::kMainEntryPoint);
    dlclose(library);
    return false;
  }
  {
    std::lock_guard lock(mMutex);
    // The name is recorded before main runs, so the file is not loaded again even if it registers
    // nothing. mLoading is what addModule attributes modules to.
    mLoadedNames.push_back(file.filename().string());
    mLoading = file;
  }
  // The outer value is saved and restored so that a load nested on the same thread reports to the
  // right host.
  pluginHost* const outer = std::exchange(tLoadingHost, this);
  // mMutex is not held during this call, because addModule takes it when the plug-in registers.
  main(&pluginHost::resolveEntryPoint);
  tLoadingHost = outer;
  return true;
}

std::vector<pluginHost::module> pluginHost::modules() const {
  std::lock_guard lock(mMutex);
  return mModules;
}

std::optional<pluginHost::method> pluginHost::findMethod(std::string_view moduleName,
                                                         std::string_view name) const {
  std::lock_guard lock(mMutex);
  // The first module with a matching name is searched; addModule keeps module names unique.
  for (const module& candidate : mModules)
    if (candidate.name == moduleName)
      for (const method& entry : candidate.methods)
        if (entry.name == name)
          return entry;
  return std::nullopt;
}

void* pluginHost::resolveEntryPoint(const char* name) {
  if (!name)
    return nullptr;
  struct entryPoint {
    const char* name;
    void* function;
  };
  // The plug-in asks for entry points by name; any name not in this table gets null.
  static const entryPoint kEntryPoints[] = {
      {pi::kRegisterPluginVersion, reinterpret_cast<void*>(&pluginHost::registerPluginVersion)},
      {pi::kRegisterModule, reinterpret_cast<void*>(&pluginHost::registerModule)},
      {pi::kGetDelegateInvoker, reinterpret_cast<void*>(&getDelegateInvoker)},
      {pi::kLockObject, reinterpret_cast<void*>(&lockObject)},
      {pi::kUnlockObject, reinterpret_cast<void*>(&unlockObject)},
  };
  for (const entryPoint& entry : kEntryPoints)
    if (std::strcmp(entry.name, name) == 0)
      return entry.function;
  return nullptr;
}

void pluginHost::registerPluginVersion(int32_t version) {
  // A version mismatch is only logged and loading goes on; each module's own version is checked in
  // addModule.
  if (version != pi::kSDKVersion && tLoadingHost)
    diag::log("pluginHost.registerPluginVersion " + tLoadingHost->mLoading.string() +
              " is made for plug-in SDK version " + std::to_string(version) + ", not " +
              std::to_string(pi::kSDKVersion));
}

void pluginHost::registerModule(const void* definition) {
  if (!tLoadingHost) {
    diag::log("pluginHost.registerModule called outside REALPluginMain; ignored");
    return;
  }
  if (definition)
    tLoadingHost->addModule(*static_cast<const pi::moduleDefinition*>(definition));
}

void pluginHost::addModule(const pi::moduleDefinition& definition) {
  std::lock_guard lock(mMutex);
  const std::string from = mLoading.string();
  // The layout past the version field belongs to the version: another one cannot be read.
  if (definition.version != pi::kSDKVersion) {
    diag::log("pluginHost.registerModule " + from + ": module of SDK version " +
              std::to_string(definition.version) + " ignored");
    return;
  }
  // The count bound stops a corrupt definition from being read past its array; a count of zero
  // with no method array is accepted as an empty module.
  if (!definition.name || !*definition.name || (definition.methodCount && !definition.methods) ||
      definition.methodCount > kMaxMethods) {
    diag::log("pluginHost.registerModule " + from + ": malformed module definition ignored");
    return;
  }
  module added{definition.name, mLoading, {}};
  for (uint32_t i = 0; i < definition.methodCount; ++i) {
    const pi::methodDefinition& entry = definition.methods[i];
    // A declaration of spaces only gives an empty method name and is skipped like a missing one.
    if (!entry.function || !entry.declaration || methodName(entry.declaration).empty()) {
      diag::log("pluginHost.registerModule " + from + ": method " + std::to_string(i) +
                " of module \"" + added.name + "\" has no function or declaration; ignored");
      continue;
    }
    added.methods.push_back(
        {methodName(entry.declaration), entry.declaration, entry.function, entry.flags});
  }
  // The duplicate check runs after the module is built; the registration already held wins.
  for (const module& known : mModules)
    if (known.name == added.name) {
      diag::log("pluginHost.registerModule " + from + ": module \"" + added.name +
                "\" is registered already by " + known.plugin.string() + "; ignored");
      return;
    }
  mModules.push_back(std::move(added));
}
