#pragma once

#include "app/pluginInterface.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Loads the application's plug-ins and keeps the modules they register. A plug-in is a shared
// library (a file ending in ".so") exporting "REALPluginMain": loading calls it once with the
// application's resolver, and the modules it registers meanwhile belong to the host loading it.
// Plug-ins stay loaded for the life of the process.
class pluginHost {
public:
  struct method {
    std::string name; // the declaration's first word
    std::string declaration;
    void* function = nullptr;
    uint32_t flags = 0;
  };
  struct module {
    std::string name;
    std::filesystem::path plugin;
    std::vector<method> methods;
  };

  // The application's host.
  static pluginHost& shared();

  // Where the program looks for plug-ins: the executable's folder, then the install's library
  // folder (<prefix>/<libdir>/sigilcraft for a program in <prefix>/bin).
  static std::vector<std::filesystem::path> folders(const std::filesystem::path& executable);

  // Loads the plug-ins of each folder in turn, in name order; a missing folder is skipped, and
  // so is a file name loaded from an earlier folder. Returns how many were loaded.
  int loadFolders(const std::vector<std::filesystem::path>& folders);
  // Loads one plug-in; false (logged) when it cannot be loaded or exports no REALPluginMain.
  bool loadFile(const std::filesystem::path& file);

  std::vector<module> modules() const;
  std::optional<method> findMethod(std::string_view module, std::string_view name) const;

  // The resolver handed to plug-ins: answers the application's entry points by name.
  static void* resolveEntryPoint(const char* name);

private:
  static void registerPluginVersion(int32_t version);
  static void registerModule(const void* definition); // a pluginInterface::moduleDefinition
  void addModule(const pluginInterface::moduleDefinition& definition);

  mutable std::mutex mMutex;
  std::vector<module> mModules;
  std::vector<std::string> mLoadedNames;
  std::filesystem::path mLoading; // the plug-in whose REALPluginMain runs now
};
