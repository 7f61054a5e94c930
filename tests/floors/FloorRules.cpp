/*
 * Parses a floor list into three maps (each floor's folder, the floors beneath it, the subsystems
 * beside it), then answers questions from them. floorOf maps a path to the floor whose folder is
 * its longest matching prefix, and mayInclude checks one floor against another. offences walks a
 * source tree and applies both checks to every quoted include. parse must build the rules first;
 * on a bad list it returns an empty set of rules, and that empty set lets nothing through.
 */
#include "floors/FloorRules.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

FloorRules FloorRules::parse(const std::string& listText, std::string* error)
{
    FloorRules rules;
    std::istringstream lines(listText);
    std::string line;
    while (std::getline(lines, line)) {
        // Skips blank lines and any line not starting with a lowercase ASCII letter, such as
        // comments or indented text.
        if (line.empty() || line[0] < 'a' || line[0] > 'z') continue;
        std::istringstream words(line);
        std::string name, folder, word;
        words >> name >> folder;
        std::set<std::string> beneath, beside;
        bool besideNow = false;
        // Words before "|" name floors this one builds on. Words after it name subsystems beside
        // it, and these are stored without any check.
        while (words >> word) {
            if (word == "|") {
                besideNow = true;
            } else if (besideNow) {
                beside.insert(word);
            } else if (!rules.folders_.count(word)) {
                if (error) *error = name + " builds on " + word + ", which is not a floor above it in the list";
                return {};
            } else {
                beneath.insert(word);
                // Copies the named floor's own set, so beneath is transitive: if b builds on a and
                // c builds on b, c gets {b, a}. Beside sets are never inherited this way.
                beneath.insert(rules.beneath_[word].begin(), rules.beneath_[word].end());
            }
        }
        // A repeated name overwrites the earlier entry.
        rules.folders_[name] = folder;
        rules.beneath_[name] = beneath;
        rules.beside_[name] = beside;
    }
    return rules;
}

std::string FloorRules::floorOf(const std::string& path) const
{
    std::string floor;
    size_t closest = 0;
    for (const auto& [name, folder] : folders_) {
        // rfind(..., 0) == 0 is a prefix test. The added "/" stops folder "core" from matching
        // "coreutils/x.h". For "core/shell/MainBoard.h", a "core/shell" floor beats a "core"
        // floor. On a tie the strict > keeps the floor first in name order.
        if (path.rfind(folder + "/", 0) == 0 && folder.size() > closest) {
            floor = name;
            closest = folder.size();
        }
    }
    return floor;
}

bool FloorRules::mayInclude(const std::string& floor, const std::string& includedFloor) const
{
    // Two empty floors compare equal, so this also returns true for "" and "".
    if (floor == includedFloor) return true;
    auto beneath = beneath_.find(floor);
    auto beside = beside_.find(floor);
    return (beneath != beneath_.end() && beneath->second.count(includedFloor)) ||
           (beside != beside_.end() && beside->second.count(includedFloor));
}

std::vector<std::string> FloorRules::offences(const std::string& srcRoot) const
{
    namespace fs = std::filesystem;
    // Matches only quoted includes; angle-bracket includes are never checked. Group 1 is the
    // quoted path.
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(srcRoot)) {
        std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
        // Relative to srcRoot with forward slashes, the same form floorOf compares folders
        // against.
        std::string path = entry.path().lexically_relative(srcRoot).generic_string();
        std::string floor = floorOf(path);
        if (floor.empty()) {
            if (path != "main.cpp") found.push_back(path + ":1: in no floor");
            continue;
        }
        std::ifstream file(entry.path());
        std::string line;
        for (int number = 1; std::getline(file, line); ++number) {
            std::smatch include;
            if (!std::regex_search(line, include, kInclude)) continue;
            std::string included = include[1].str();
            // Includes are resolved only against srcRoot. One that names no file there is skipped,
            // even if it exists relative to the including file.
            if (!fs::exists(fs::path(srcRoot) / included)) continue;
            std::string includedFloor = floorOf(included);
            if (!mayInclude(floor, includedFloor))
                found.push_back(path + ":" + std::to_string(number) + ": " + floor + " may not include " + included +
                                " (" + (includedFloor.empty() ? "in no floor" : includedFloor) + ")");
        }
    }
    // Sorting makes the output independent of directory order. It is plain string order, so
    // "a.h:10" sorts before "a.h:9".
    std::sort(found.begin(), found.end());
    return found;
}
