/*
 * Checks both ways that the rows given to SweepCoverage::declare match the paths pathsInDataFolder
 * reads from the simulator's default data folder. It also checks that no (screen, path) pair is
 * named twice and that no selector is left on a path.
 */
#include "sweep/SweepCoverage.h"

#include "SchoolSim.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Every path the simulator answers has a row: a new path cannot be left out of the sweep.
TEST(SweepCoverage, EveryPathTheSimulatorAnswersHasARow)
{
    std::set<std::string> paths = SweepCoverage::pathsInDataFolder(schoolsim::defaultDataDir());
    // A fatal check, so that an empty set, such as one from a missed folder, cannot pass the
    // comparison below trivially.
    ASSERT_GE(paths.size(), 80u) << "the data folder was not found";
    std::set<std::string> covered;
    for (const auto& entry : SweepCoverage::entries()) covered.insert(entry.path);
    std::string missing;
    // Every missing path is gathered into one message instead of failing once for each path.
    size_t count = 0;
    for (const auto& path : paths)
        if (!covered.count(path)) {
            missing += "\n  " + path;
            ++count;
        }
    EXPECT_EQ(count, 0u) << count << " paths have no sweep row:" << missing;
}

// Each (screen, path) is named once, and only paths the simulator answers have rows.
TEST(SweepCoverage, EachRowIsNamedOnceForAKnownPath)
{
    std::set<std::string> paths = SweepCoverage::pathsInDataFolder(schoolsim::defaultDataDir());
    std::map<std::pair<std::string, std::string>, int> named;
    for (const auto& entry : SweepCoverage::entries()) {
        // operator[] creates a new pair at 0, so the first naming raises it to 1 and any repeat
        // fails.
        int& times = named[std::make_pair(entry.screen, entry.path)];
        EXPECT_EQ(++times, 1) << entry.screen << " " << entry.path << " is named twice";
        EXPECT_TRUE(paths.count(entry.path)) << entry.path << " (" << entry.screen << ") is no path of the simulator";
    }
}

TEST(SweepCoverage, PathsAreTheRequestPathsWithoutTheirSelectors)
{
    std::set<std::string> paths = SweepCoverage::pathsInDataFolder(schoolsim::defaultDataDir());
    // One known path under each top folder, each cut at the end of its selector.
    for (const char* path : {"app/user/valid_user.action", "app/common/init_static.action",
                             "app/integral/integral_rules.action", "webservices/app_lumo.shtml"})
        EXPECT_TRUE(paths.count(path)) << path;
    for (const auto& path : paths) {
        // Any path left ending in ".json" or ".html" means requestPathOf found no selector in that
        // file's name.
        EXPECT_TRUE(path.ends_with(".action") || path.ends_with(".shtml")) << path;
        EXPECT_FALSE(path.starts_with("files/")) << path;
    }
}

}  // namespace
