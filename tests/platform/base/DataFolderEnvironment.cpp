#include "TempFolder.h"

#include "platform/base/AppPaths.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every test of this binary runs against a temporary data folder, never the user's own.
class DataFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        folder_ = std::make_unique<TempFolder>();
        std::string error;
        ASSERT_TRUE(platform::AppPaths::configure(folder_->path() + "/data", &error)) << error;
    }
    void TearDown() override { folder_.reset(); }

private:
    std::unique_ptr<TempFolder> folder_;
};

[[maybe_unused]] ::testing::Environment* const kDataFolder =
    ::testing::AddGlobalTestEnvironment(new DataFolderEnvironment);

}  // namespace
