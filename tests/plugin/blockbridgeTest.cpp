// The block bridge plug-in as the application loads it, under a host of the test's own: each
// test loads a fresh copy of the plug-in (and unloads it), the resolver counts every look-up and
// leaves out the entry points a case names, and the host's delegates count their locks and what
// their invokers receive. The blocks are called from C compiled with clang -fblocks.
#include "app/pluginInterface.h"

#include <Block.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#ifndef SIGIL_BLOCKBRIDGE_PLUGIN
#error "SIGIL_BLOCKBRIDGE_PLUGIN must name the built plug-in"
#endif

extern "C" {
int64_t callWithInteger(void* block, int64_t value);
int64_t callWithoutArguments(void* block);
double callWithManyArguments(void* block, const int64_t integers[7], double x, double y);
}

namespace {

namespace pi = pluginInterface;

using createBlockFunction = void* (*)(void* delegate);
using releaseBlockFunction = void (*)(const void* block);

// A delegate of the host: the invoker the host gives for it, its locks, and what it received.
struct testDelegate {
  void* invoker = nullptr;
  std::atomic<int> locks{0};
  std::atomic<int> unlocks{0};
  std::atomic<int> calls{0};
  std::atomic<int64_t> received{0};
  int64_t integers[7] = {};
  double x = 0, y = 0;
};

// The invokers: the delegate first, then the block's own arguments.
constexpr int64_t kAnswerMask = 0x5A5A5A5A5A5A5A5A;
int64_t integerInvoker(void* delegate, int64_t value) {
  auto* self = static_cast<testDelegate*>(delegate);
  self->received = value;
  ++self->calls;
  return value ^ kAnswerMask;
}
int64_t plainInvoker(void* delegate) {
  ++static_cast<testDelegate*>(delegate)->calls;
  return 4711;
}
double manyArgumentsInvoker(void* delegate, int64_t a, int64_t b, int64_t c, int64_t d, int64_t e,
                            int64_t f, int64_t g, double x, double y) {
  auto* self = static_cast<testDelegate*>(delegate);
  const int64_t got[7] = {a, b, c, d, e, f, g};
  std::copy(std::begin(got), std::end(got), self->integers);
  self->x = x;
  self->y = y;
  ++self->calls;
  return x * 2 + y;
}

// What the plug-in registered, copied out of its module definition.
struct registeredMethod {
  void* function;
  std::string declaration;
  uint32_t flags;
  uint32_t attributeCount;
  const void* attributes;
};
struct registeredModule {
  int32_t version = 0;
  std::string name;
  std::vector<registeredMethod> methods;
  uint32_t otherCounts = 0; // properties, constants, structures and enumerations together
  bool otherTablesNull = true;
};

struct hostState {
  std::set<std::string> missing;
  std::mutex mutex;
  std::map<std::string, int> lookups;
  std::vector<int32_t> versions;
  std::vector<registeredModule> modules;
};
hostState* gHost = nullptr;

void registerPluginVersion(int32_t version) {
  gHost->versions.push_back(version);
}

void registerModule(const void* untyped) {
  const auto* definition = static_cast<const pi::moduleDefinition*>(untyped);
  registeredModule module;
  module.version = definition->version;
  module.name = definition->name ? definition->name : "";
  for (uint32_t i = 0; i < definition->methodCount; ++i) {
    const pi::methodDefinition& method = definition->methods[i];
    module.methods.push_back({method.function, method.declaration ? method.declaration : "",
                              method.flags, method.attributeCount, method.attributes});
  }
  module.otherCounts = definition->propertyCount + definition->constantCount +
                       definition->structureCount + definition->enumerationCount;
  module.otherTablesNull = !definition->properties && !definition->constants &&
                           !definition->structures && !definition->enumerations;
  gHost->modules.push_back(module);
}

void* getDelegateInvoker(void* delegate) {
  return delegate ? static_cast<testDelegate*>(delegate)->invoker : nullptr;
}
void lockObject(void* object) {
  ++static_cast<testDelegate*>(object)->locks;
}
void unlockObject(void* object) {
  ++static_cast<testDelegate*>(object)->unlocks;
}

void* resolve(const char* name) {
  const std::string wanted = name;
  {
    std::lock_guard lock(gHost->mutex);
    ++gHost->lookups[wanted];
  }
  if (gHost->missing.count(wanted))
    return nullptr;
  const std::map<std::string, void*> entryPoints = {
      {pi::kRegisterPluginVersion, reinterpret_cast<void*>(&registerPluginVersion)},
      {pi::kRegisterModule, reinterpret_cast<void*>(&registerModule)},
      {pi::kGetDelegateInvoker, reinterpret_cast<void*>(&getDelegateInvoker)},
      {pi::kLockObject, reinterpret_cast<void*>(&lockObject)},
      {pi::kUnlockObject, reinterpret_cast<void*>(&unlockObject)}};
  const auto found = entryPoints.find(wanted);
  return found == entryPoints.end() ? nullptr : found->second;
}

class blockbridgeTest : public ::testing::Test {
protected:
  hostState host;
  void* library = nullptr;
  createBlockFunction createBlock = nullptr;
  releaseBlockFunction releaseBlock = nullptr;

  void SetUp() override { gHost = &host; }

  void TearDown() override {
    unload();
    gHost = nullptr;
  }

  // Loads a fresh copy of the plug-in and runs its REALPluginMain with the counting resolver.
  void load(std::set<std::string> missing = {}) {
    host.missing = std::move(missing);
    library = dlopen(SIGIL_BLOCKBRIDGE_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto main = reinterpret_cast<pi::mainEntryPoint>(dlsym(library, pi::kMainEntryPoint));
    ASSERT_NE(main, nullptr) << "no " << pi::kMainEntryPoint;
    main(&resolve);
    createBlock = reinterpret_cast<createBlockFunction>(method("CreateBlock"));
    releaseBlock = reinterpret_cast<releaseBlockFunction>(method("ReleaseBlock"));
  }

  void unload() {
    if (!library)
      return;
    dlclose(library);
    library = nullptr;
    // Another test must find the plug-in's caches empty again.
    void* still = dlopen(SIGIL_BLOCKBRIDGE_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(still, nullptr) << "the plug-in stayed loaded after dlclose";
    if (still)
      dlclose(still);
  }

  // A method of the registered module by the name its declaration starts with.
  void* method(const std::string& name) const {
    for (const registeredModule& module : host.modules)
      for (const registeredMethod& entry : module.methods)
        if (entry.declaration.rfind(name + "(", 0) == 0)
          return entry.function;
    return nullptr;
  }

  int lookups(const std::string& name) {
    std::lock_guard lock(host.mutex);
    return host.lookups[name];
  }
};

TEST_F(blockbridgeTest, RegistersVersion13AndTheModuleWithItsTwoDeclarations) {
  ASSERT_NO_FATAL_FAILURE(load());
  EXPECT_EQ(host.versions, std::vector<int32_t>{13});
  ASSERT_EQ(host.modules.size(), 1u);
  const registeredModule& module = host.modules.front();
  EXPECT_EQ(module.version, pi::kSDKVersion);
  EXPECT_EQ(module.name, "ObjCBlocks");
  EXPECT_EQ(module.otherCounts, 0u);
  EXPECT_TRUE(module.otherTablesNull);
  ASSERT_EQ(module.methods.size(), 2u);
  EXPECT_EQ(module.methods[0].declaration, "CreateBlock( theDelegate as Object ) as Ptr");
  EXPECT_EQ(module.methods[1].declaration, "ReleaseBlock( theBlock as Ptr )");
  for (const registeredMethod& entry : module.methods) {
    EXPECT_EQ(entry.flags, uint32_t(pi::methodFlags::globalMethod)) << entry.declaration;
    EXPECT_EQ(entry.attributeCount, 0u) << entry.declaration;
    EXPECT_EQ(entry.attributes, nullptr) << entry.declaration;
    EXPECT_NE(entry.function, nullptr) << entry.declaration;
  }
  // ReleaseBlock is the runtime's own _Block_release.
  EXPECT_EQ(module.methods[1].function, reinterpret_cast<void*>(&_Block_release));
}

TEST_F(blockbridgeTest, CreatedAndReleasedAtOnceLeavesTheDelegateAsItWas) {
  ASSERT_NO_FATAL_FAILURE(load());
  testDelegate delegate;
  delegate.invoker = reinterpret_cast<void*>(&integerInvoker);
  for (int round = 1; round <= 3; ++round) {
    void* block = createBlock(&delegate);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(delegate.locks, round);
    EXPECT_EQ(delegate.unlocks, round - 1) << "locked while the block lives";
    releaseBlock(block);
    EXPECT_EQ(delegate.unlocks, round) << "the dispose helper ran once";
  }
  EXPECT_EQ(delegate.calls, 0);
  // Every entry point was looked up once and kept.
  for (const char* name : {pi::kRegisterPluginVersion, pi::kRegisterModule, pi::kGetDelegateInvoker,
                           pi::kLockObject, pi::kUnlockObject})
    EXPECT_EQ(lookups(name), 1) << name;
}

TEST_F(blockbridgeTest, AnExtraCopyKeepsTheDelegateLockedUntilTheLastRelease) {
  ASSERT_NO_FATAL_FAILURE(load());
  testDelegate delegate;
  delegate.invoker = reinterpret_cast<void*>(&integerInvoker);
  void* block = createBlock(&delegate);
  ASSERT_NE(block, nullptr);
  void* platformCopy = _Block_copy(block); // as a platform call taking a completion handler
  releaseBlock(block);                     // the caller lets go at once
  EXPECT_EQ(delegate.locks, 1);
  EXPECT_EQ(delegate.unlocks, 0) << "the platform's copy still holds the delegate";
  EXPECT_EQ(callWithInteger(platformCopy, 7), 7 ^ kAnswerMask);
  _Block_release(platformCopy);
  EXPECT_EQ(delegate.unlocks, 1);
}

TEST_F(blockbridgeTest, IntegersArriveUnchangedAndResultsComeBack) {
  ASSERT_NO_FATAL_FAILURE(load());
  testDelegate delegate;
  delegate.invoker = reinterpret_cast<void*>(&integerInvoker);
  void* block = createBlock(&delegate);
  ASSERT_NE(block, nullptr);
  int calls = 0;
  for (const int64_t value :
       {int64_t(0), int64_t(42), int64_t(-1), std::numeric_limits<int64_t>::min(),
        std::numeric_limits<int64_t>::max()}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(callWithInteger(block, value), value ^ kAnswerMask);
    EXPECT_EQ(delegate.received, value);
    EXPECT_EQ(delegate.calls, ++calls);
  }
  releaseBlock(block);
  EXPECT_EQ(delegate.unlocks, 1);
}

TEST_F(blockbridgeTest, ABlockWithoutArgumentsCallsItsDelegate) {
  ASSERT_NO_FATAL_FAILURE(load());
  testDelegate delegate;
  delegate.invoker = reinterpret_cast<void*>(&plainInvoker);
  void* block = createBlock(&delegate);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(callWithoutArguments(block), 4711);
  EXPECT_EQ(callWithoutArguments(block), 4711);
  EXPECT_EQ(delegate.calls, 2);
  releaseBlock(block);
}

TEST_F(blockbridgeTest, StackAndVectorArgumentsPassThroughUntouched) {
  ASSERT_NO_FATAL_FAILURE(load());
  testDelegate delegate;
  delegate.invoker = reinterpret_cast<void*>(&manyArgumentsInvoker);
  void* block = createBlock(&delegate);
  ASSERT_NE(block, nullptr);
  const int64_t integers[7] = {
      1, -2, 3, std::numeric_limits<int64_t>::min(), 5, std::numeric_limits<int64_t>::max(), -7};
  EXPECT_EQ(callWithManyArguments(block, integers, 0.25, -1.5), 0.25 * 2 - 1.5);
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(delegate.integers[i], integers[i]) << "argument " << i + 1;
  EXPECT_EQ(delegate.x, 0.25);
  EXPECT_EQ(delegate.y, -1.5);
  releaseBlock(block);
}

TEST_F(blockbridgeTest, RefusesANilDelegateAndADelegateWithoutInvoker) {
  ASSERT_NO_FATAL_FAILURE(load());
  EXPECT_EQ(createBlock(nullptr), nullptr);
  testDelegate withoutInvoker; // the host gives 0 for it: the block could only jump to 0
  EXPECT_EQ(createBlock(&withoutInvoker), nullptr);
  EXPECT_EQ(withoutInvoker.locks, 0);
  EXPECT_EQ(withoutInvoker.unlocks, 0);
  // ReleaseBlock of the refusal is harmless.
  releaseBlock(nullptr);
}

// Each host entry point missing in turn.
struct missingCase {
  const char* missing;
  bool versionRegistered;
  bool moduleRegistered;
  bool blockMade;
  int locksAndUnlocks; // per block made and released
};

void PrintTo(const missingCase& c, std::ostream* out) {
  *out << "without " << c.missing;
}

class missingEntryPoint : public blockbridgeTest,
                          public ::testing::WithParamInterface<missingCase> {};

TEST_P(missingEntryPoint, LeavesOutOnlyWhatNeedsIt) {
  const missingCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(load({c.missing}));
  EXPECT_EQ(host.versions.size(), c.versionRegistered ? 1u : 0u);
  EXPECT_EQ(host.modules.size(), c.moduleRegistered ? 1u : 0u);
  if (!c.moduleRegistered)
    return;
  testDelegate delegate;
  delegate.invoker = reinterpret_cast<void*>(&integerInvoker);
  for (int round = 0; round < 2; ++round) {
    void* block = createBlock(&delegate);
    EXPECT_EQ(block != nullptr, c.blockMade);
    if (!block)
      continue;
    EXPECT_EQ(callWithInteger(block, -42), -42 ^ kAnswerMask);
    void* platformCopy = _Block_copy(block);
    releaseBlock(block);
    releaseBlock(platformCopy);
  }
  const int blocks = c.blockMade ? 2 : 0;
  EXPECT_EQ(delegate.locks, blocks * c.locksAndUnlocks);
  EXPECT_EQ(delegate.unlocks, blocks * c.locksAndUnlocks);
  EXPECT_EQ(delegate.calls, blocks);
  // A missing entry point is looked up once too.
  EXPECT_LE(lookups(c.missing), 1);
}

INSTANTIATE_TEST_SUITE_P(
    EachInTurn, missingEntryPoint,
    ::testing::Values(
        // Without the version call the module is still registered.
        missingCase{"RegisterPluginVersion", false, true, true, 1},
        // Nothing to register with: the application's calls find no module.
        missingCase{"PluginRegisterModule", true, false, false, 0},
        // No invoker: CreateBlock refuses rather than hand out a block that jumps to 0.
        missingCase{"PluginGetDelegateInvoker", true, true, false, 0},
        // Locks and unlocks go in pairs: with either missing the block neither locks nor
        // unlocks (the caller keeps its delegate alive).
        missingCase{"REALLockObject", true, true, true, 0},
        missingCase{"REALUnlockObject", true, true, true, 0}),
    [](const ::testing::TestParamInfo<missingCase>& param) {
      return std::string("Without") + param.param.missing;
    });

// Threads race on the first uses of the entry points, copy one block many times and release
// each other's copies.
TEST_F(blockbridgeTest, ConcurrentCopiesAndReleasesStayBalanced) {
  ASSERT_NO_FATAL_FAILURE(load());
  constexpr int kThreads = 4;
  constexpr int kCopies = 500;
  testDelegate shared;
  shared.invoker = reinterpret_cast<void*>(&integerInvoker);
  testDelegate own[kThreads];
  for (testDelegate& delegate : own)
    delegate.invoker = reinterpret_cast<void*>(&integerInvoker);
  std::atomic<void*> sharedBlock{nullptr};
  std::vector<std::vector<void*>> copies(kThreads);
  std::atomic<int> failures{0};
  std::barrier sync(kThreads);

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // 1: every thread makes its first block at once (the caches' first fill).
      sync.arrive_and_wait();
      void* mine = createBlock(&own[t]);
      if (!mine || callWithInteger(mine, t) != (t ^ kAnswerMask))
        ++failures;
      if (t == 0)
        sharedBlock = createBlock(&shared);
      sync.arrive_and_wait();
      // 2: copies of the one shared block.
      void* block = sharedBlock.load();
      for (int i = 0; i < kCopies; ++i) {
        void* copy = _Block_copy(block);
        if (copy != block || callWithInteger(copy, i) != (i ^ kAnswerMask))
          ++failures;
        copies[t].push_back(copy);
      }
      sync.arrive_and_wait();
      // 3: each releases the next thread's copies, and its own block.
      for (void* copy : copies[(t + 1) % kThreads])
        _Block_release(copy);
      releaseBlock(mine);
    });
  for (std::thread& thread : threads)
    thread.join();

  EXPECT_EQ(failures, 0);
  for (const testDelegate& delegate : own) {
    EXPECT_EQ(delegate.locks, 1);
    EXPECT_EQ(delegate.unlocks, 1);
  }
  EXPECT_EQ(shared.calls, kThreads * kCopies);
  EXPECT_EQ(shared.locks, 1);
  EXPECT_EQ(shared.unlocks, 0) << "the first reference still holds it";
  releaseBlock(sharedBlock.load());
  EXPECT_EQ(shared.unlocks, 1);
}

} // namespace
