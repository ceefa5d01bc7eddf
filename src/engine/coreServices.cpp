/*
 * Sets up the core's process-wide services: one-time memory reuse and opener registration under
 * std::call_once, then the user-message handler on every call.
 */
#include "engine/coreServices.h"

#include "gfx/PictureMemory.h"
#include "iconfile/iconPictureOpener.h"
#include "picture/DensityKit4.h"
#include "storage/imageStorage.h"

#include <mutex>

void installCoreServices(CoreServices services) {
  static std::once_flag once;
  std::call_once(once, [] {
    gfx::reusePictureMemory();
    registerIconFileOpeners();
    imageStorage::installPictureFileOpener();
  });
  DensityKit4::setUserMessageHandler(std::move(services.showUserMessage));
}
