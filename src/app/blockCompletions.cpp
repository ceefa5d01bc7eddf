#include "app/blockCompletions.h"

#include "app/pluginHost.h"
#include "app/pluginObject.h"
#include "base/diag.h"
#include "ui/completionHandler.h"

#include <Block.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

namespace blockCompletions {

namespace {

constexpr std::string_view kModule = "ObjCBlocks";
constexpr std::string_view kCreateDeclaration = "CreateBlock( theDelegate as Object ) as Ptr";
constexpr std::string_view kReleaseDeclaration = "ReleaseBlock( theBlock as Ptr )";

using createBlockFunction = void* (*)(void* delegate);
using releaseBlockFunction = void (*)(const void* block);

struct blockBridge {
  createBlockFunction create = nullptr;
  releaseBlockFunction release = nullptr;
};

// The start of every block (Blocks ABI): the function calling it comes after isa and flags.
struct blockHeader {
  void* isa;
  int32_t flags;
  int32_t reserved;
  void* invoke;
};

// The dialog's copy of a block: called at most once, released after the call or when dropped.
class heldBlock {
public:
  explicit heldBlock(void* block) : mBlock(block) {}
  ~heldBlock() {
    if (mBlock)
      _Block_release(mBlock);
  }
  heldBlock(const heldBlock&) = delete;
  heldBlock& operator=(const heldBlock&) = delete;

  template <class... Arguments>
  void call(Arguments... arguments) {
    void* block = std::exchange(mBlock, nullptr);
    if (!block)
      return;
    const std::unique_ptr<void, void (*)(void*)> release(block, [](void* b) { _Block_release(b); });
    const auto invoke = reinterpret_cast<void (*)(void*, Arguments...)>(
        static_cast<const blockHeader*>(block)->invoke);
    invoke(block, arguments...);
  }

private:
  void* mBlock;
};

// `callback` behind a block, or `callback` itself when no block can be had.
template <class... Arguments>
std::function<void(Arguments...)> throughBlock(const blockBridge& bridge,
                                               std::function<void(Arguments...)> callback) {
  const auto delegate = boundDelegate<void, Arguments...>::make(callback);
  void* block = bridge.create(delegate->toPlugin());
  if (!block) {
    diag::log("blockCompletions.throughBlock CreateBlock made no block; the callback is called "
              "directly");
    return callback;
  }
  void* copy = _Block_copy(block);
  bridge.release(block); // the creator's reference goes at once; the copy keeps the delegate
  if (!copy)
    return callback;
  auto held = std::make_shared<heldBlock>(copy);
  return [held](Arguments... arguments) { held->call(arguments...); };
}

std::atomic<bool> gMissingLogged{false};

void logMissing(const std::string& why) {
  if (!gMissingLogged.exchange(true))
    diag::log("blockCompletions.install the block bridge plug-in is missing (" + why +
              "); dialogs and animations complete through plain callbacks");
}

} // namespace

bool install(const pluginHost& host) {
  completionHandler::install({});
  const auto create = host.findMethod(kModule, "CreateBlock");
  const auto release = host.findMethod(kModule, "ReleaseBlock");
  if (!create || !release) {
    logMissing("no module \"" + std::string(kModule) + "\" with CreateBlock and ReleaseBlock");
    return false;
  }
  // A method of another signature would be called wrongly: the declarations must match.
  if (create->declaration != kCreateDeclaration || release->declaration != kReleaseDeclaration) {
    logMissing("unexpected declarations \"" + create->declaration + "\" and \"" +
               release->declaration + "\"");
    return false;
  }
  const blockBridge bridge{reinterpret_cast<createBlockFunction>(create->function),
                           reinterpret_cast<releaseBlockFunction>(release->function)};
  completionHandler::closures wrappers;
  // A sheet's result travels as the block's one integer argument.
  wrappers.withResult = [bridge](completionHandler::resultCallback done) {
    const std::function<void(int64_t)> viaBlock = throughBlock<int64_t>(
        bridge, std::function<void(int64_t)>(
                    [done = std::move(done)](int64_t result) { done(int(result)); }));
    return completionHandler::resultCallback([viaBlock](int result) { viaBlock(int64_t(result)); });
  };
  wrappers.withoutArguments = [bridge](completionHandler::plainCallback done) {
    return throughBlock<>(bridge, std::move(done));
  };
  completionHandler::install(std::move(wrappers));
  return true;
}

} // namespace blockCompletions
