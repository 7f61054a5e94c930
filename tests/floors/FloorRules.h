#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

// The floors of src/floors.txt and what each may include: its own headers, those of the floors it
// builds on and of every floor beneath them, and those of the subsystems it names beside it.
class FloorRules {
public:
    // The list's text; a floor built on one not above it in the list makes an error.
    static FloorRules parse(const std::string& listText, std::string* error);

    // The floor holding a file given by its path under src/ ("core/shell/MainBoard.h"): the one
    // whose folder holds it most closely; empty when none does.
    std::string floorOf(const std::string& path) const;
    bool mayInclude(const std::string& floor, const std::string& includedFloor) const;

    // Every #include "..." of the files under srcRoot that the list does not allow, and every
    // file in no floor, as "path:line: ..." (paths under srcRoot). The program (main.cpp at the
    // root) may include anything; an include naming no file under srcRoot (a generated header)
    // is no arrow between floors.
    std::vector<std::string> offences(const std::string& srcRoot) const;

private:
    std::map<std::string, std::string> folders_;           // floor -> its folder
    std::map<std::string, std::set<std::string>> beneath_;  // floor -> the floors under it
    std::map<std::string, std::set<std::string>> beside_;   // floor -> the subsystems it opens
};
