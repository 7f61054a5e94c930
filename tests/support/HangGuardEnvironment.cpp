#include "support/HangGuard.h"

#include "platform/base/RunLoop.h"

#include <gtest/gtest.h>

namespace {

// A wait on the run loop that names no guard of its own stretches with the build's time scale
// too, as every hang guard does.
class HangGuardEnvironment : public ::testing::Environment {
public:
    void SetUp() override { platform::RunLoop::setDefaultGuard(hangGuard()); }
};

[[maybe_unused]] ::testing::Environment* const kHangGuard =
    ::testing::AddGlobalTestEnvironment(new HangGuardEnvironment);

}  // namespace
