// Compiled into every test program that opens documents or pictures: installs the core's
// services once before the first test, as the program's main does.
#include "engine/coreServices.h"

#include <gtest/gtest.h>

namespace {

class CoreServicesEnvironment : public ::testing::Environment {
public:
  void SetUp() override { installCoreServices(); }
};

[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new CoreServicesEnvironment);

} // namespace
