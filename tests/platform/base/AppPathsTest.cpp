/*
 * Checks how AppPaths chooses and prepares the data folder. configure creates the folder with mode
 * 0700 along with its Documents and Library/Caches children, tightens an existing open folder, and
 * makes a relative path absolute. It refuses a path that is a file, or that lies below one, and
 * keeps the folder it had before. Each fixture test restores the suite's folder in TearDown, and
 * defaultDataDir is checked under XDG_DATA_HOME and HOME values that ScopedEnv sets and later puts
 * back.
 */
#include "TempFolder.h"

#include "platform/base/AppPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sys/stat.h>

using platform::AppPaths;

namespace {

// Returns 0 when stat fails, so a missing path reads as neither a folder nor mode 0700.
mode_t modeOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode;
}

// Points AppPaths at a folder for one test and back at the suite's folder afterwards.
class AppPathsTest : public ::testing::Test {
protected:
    // The restore is asserted, so a failing configure shows up as an error rather than leaving
    // later tests pointed at the temporary folder.
    void TearDown() override { ASSERT_TRUE(AppPaths::configure(previous_)); }
    // Captured when the fixture is constructed, before the test body changes the folder.
    std::string previous_ = AppPaths::dataDir();
    TempFolder temp_;
};

class ScopedEnv {
public:
    // Saves the variable's old value if it has one, then sets the new value, or unsets the
    // variable when value is null; the destructor restores the old value or unsets it again.
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Holds the caller's pointer as given, so the name must outlive this object; string literals
    // do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(AppPathsTest, CreatesAPrivateFolderWithItsLayout)
{
    std::string dir = temp_ / "a/b/teacher-client";
    std::string error;
    // A trailing slash is passed deliberately, and dataDir comes back without it.
    ASSERT_TRUE(AppPaths::configure(dir + "/", &error)) << error;

    EXPECT_EQ(AppPaths::dataDir(), dir);
    EXPECT_EQ(modeOf(dir) & 0777, 0700u);
    for (const std::string& sub : {AppPaths::documentsDir(), AppPaths::cachesDir()}) {
        EXPECT_TRUE(S_ISDIR(modeOf(sub))) << sub;
        // rfind at position 0 checks that the path starts with the folder followed by a slash.
        EXPECT_EQ(sub.rfind(dir + "/", 0), 0u) << sub;
    }
    EXPECT_EQ(AppPaths::documentsDir(), dir + "/Documents");
    EXPECT_EQ(AppPaths::cachesDir(), dir + "/Library/Caches");
    EXPECT_EQ(AppPaths::userDefaultsPath().rfind(dir + "/Library/", 0), 0u);
}

TEST_F(AppPathsTest, TightensAnExistingOpenFolder)
{
    std::string dir = temp_ / "open";
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    ASSERT_TRUE(AppPaths::configure(dir));
    EXPECT_EQ(modeOf(dir) & 0777, 0700u);
}

TEST_F(AppPathsTest, RefusesAFileAndKeepsTheFolderItHad)
{
    std::string file = temp_ / "plain-file";
    std::ofstream(file) << "x";
    std::string error;
    EXPECT_FALSE(AppPaths::configure(file, &error));
    EXPECT_NE(error.find(file), std::string::npos) << error;
    // A path that passes through a file fails as well.
    EXPECT_FALSE(AppPaths::configure(file + "/below", &error));
    EXPECT_EQ(AppPaths::dataDir(), previous_);
}

TEST_F(AppPathsTest, RelativeFolderIsMadeAbsolute)
{
    std::string cwd = std::filesystem::current_path().string();
    // The working directory changes only around the call and is put back before asserting, so a
    // failed assert cannot leave it changed.
    std::filesystem::current_path(temp_.path());
    bool ok = AppPaths::configure("rel/data");
    std::filesystem::current_path(cwd);
    ASSERT_TRUE(ok);
    EXPECT_EQ(AppPaths::dataDir(), temp_ / "rel/data");
}

TEST(AppPathsDefault, FollowsXdgDataHomeElseHome)
{
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/xdg/data");
        EXPECT_EQ(AppPaths::defaultDataDir(), "/xdg/data/teacher-client");
    }
    // HOME stays set for both inner cases.
    ScopedEnv home("HOME", "/home/someone");
    {
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(AppPaths::defaultDataDir(), "/home/someone/.local/share/teacher-client");
    }
    {
        // A relative XDG_DATA_HOME is ignored in favour of HOME.
        ScopedEnv xdg("XDG_DATA_HOME", "relative/path");
        EXPECT_EQ(AppPaths::defaultDataDir(), "/home/someone/.local/share/teacher-client");
    }
}

}  // namespace
