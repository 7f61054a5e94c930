/*
 * Tests FloorRules, which reads a list of floors, each a name, a folder and the floors it builds
 * on, and then checks every quoted include in a source tree against it. One test runs the real
 * floors.txt over the whole src folder; the rest use a small list kept in memory. Those rest check
 * which floor a path belongs to, which includes are allowed, what an out-of-order list reports,
 * and the file:line offences found in a tree written to a temp folder.
 */
#include "BuildPaths.h"
#include "floors/FloorRules.h"
#include "platform/base/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    // Parent folders are made first, so nested paths such as chat/ChatBoard.h can be written into
    // an empty temp folder.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// A small house: two floors of the platform, a core, a shell inside core's folder, and two
// subsystems of which one opens the other's screens.
const char* const kSmallHouse = "# the ground\n"
                                "base   platform/base\n"
                                "ui     platform/ui   base\n"
                                "core   core          ui\n"
                                "chat   chat          core\n"
                                "notes  notes         core | chat\n"
                                "shell  core/shell    chat notes\n";

// EXPECT rather than ASSERT, so a parse error is reported and the test goes on with what was
// parsed.
FloorRules smallHouse()
{
    std::string error;
    FloorRules rules = FloorRules::parse(kSmallHouse, &error);
    EXPECT_EQ(error, "");
    return rules;
}

}  // namespace

// Each offence is listed with its src/ prefix, so a failure names every include that is not
// allowed at once.
TEST(FloorIncludes, EveryIncludeOfTheCodeIsAnArrowTheListAllows)
{
    std::string src = std::string(TEACHER_SOURCE_DIR) + "/src";
    std::string error;
    FloorRules rules = FloorRules::parse(readFile(src + "/floors.txt"), &error);
    ASSERT_EQ(error, "");
    std::vector<std::string> offences = rules.offences(src);
    std::string listed;
    for (const std::string& offence : offences) listed += "src/" + offence + "\n";
    EXPECT_TRUE(offences.empty()) << offences.size() << " includes the floors do not allow:\n" << listed;
}

// Includes may go to the floor itself and to any floor below it, even one reached only through
// another floor (shell to base). Sideways includes between subsystems are allowed only where named
// after the bar, so notes may include chat but not the reverse.
TEST(FloorIncludes, AFloorIncludesDownwardsAndTheSubsystemsItNamesBesideIt)
{
    FloorRules rules = smallHouse();
    struct Case {
        const char* floor;
        const char* included;
        bool allowed;
    };
    const Case cases[] = {
        {"core", "core", true},    {"core", "ui", true},     {"core", "base", true},    {"base", "ui", false},
        {"ui", "core", false},     {"core", "chat", false},  {"notes", "chat", true},   {"chat", "notes", false},
        {"notes", "base", true},   {"shell", "notes", true}, {"shell", "base", true},   {"notes", "shell", false},
        {"core", "shell", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules.mayInclude(c.floor, c.included), c.allowed) << c.floor << " -> " << c.included;
}

// Matching goes by whole folder names: core/shell belongs to shell, core/shellfish stays in core,
// and a path in no floor's folder gives "".
TEST(FloorIncludes, AFileBelongsToTheFloorWhoseFolderHoldsItMostClosely)
{
    FloorRules rules = smallHouse();
    EXPECT_EQ(rules.floorOf("core/BaseBoard.h"), "core");
    EXPECT_EQ(rules.floorOf("core/shell/MainBoard.cpp"), "shell");
    EXPECT_EQ(rules.floorOf("core/shellfish/Crab.h"), "core");
    EXPECT_EQ(rules.floorOf("platform/ui/widgets/Button.h"), "ui");
    EXPECT_EQ(rules.floorOf("elsewhere/Thing.h"), "");
}

// A floor may only build on floors listed before it, so listing base after ui is an error.
TEST(FloorIncludes, AFloorBuiltOnOneNotAboveItInTheListIsAnError)
{
    std::string error;
    FloorRules::parse("ui platform/ui base\nbase platform/base\n", &error);
    EXPECT_EQ(error, "ui builds on base, which is not a floor above it in the list");
}

TEST(FloorIncludes, OffencesNameTheFileAndLineOfEachArrowNotAllowed)
{
    TempFolder src;
    writeFile(src / "platform/ui/View.h", "#pragma once\n#include \"platform/base/Log.h\"\n");
    writeFile(src / "platform/base/Log.h", "#pragma once\n");
    writeFile(src / "core/BaseBoard.cpp",
              "#include \"platform/ui/View.h\"\n\n  #  include \"chat/ChatBoard.h\"\n#include \"Generated.h\"\n");
    writeFile(src / "chat/ChatBoard.h", "#pragma once\n#include \"notes/NotesBoard.h\"\n#include <string>\n");
    writeFile(src / "notes/NotesBoard.h", "#pragma once\n#include \"chat/ChatBoard.h\"\n");
    writeFile(src / "core/shell/Main.cpp", "#include \"notes/NotesBoard.h\"\n");
    writeFile(src / "main.cpp", "#include \"core/shell/Main.h\"\n");
    writeFile(src / "loose/Thing.cpp", "\n");
    std::vector<std::string> expected = {
        "chat/ChatBoard.h:2: chat may not include notes/NotesBoard.h (notes)",
        "core/BaseBoard.cpp:3: core may not include chat/ChatBoard.h (chat)",
        "loose/Thing.cpp:1: in no floor",
    };
    EXPECT_EQ(smallHouse().offences(src.path()), expected);
}
