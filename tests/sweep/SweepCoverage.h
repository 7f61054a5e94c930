#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

// Which request paths the sweep has rows for, gathered from every area's rows as the test
// program starts, and which paths the simulator's data folder answers: the two must agree.
class SweepCoverage {
public:
    struct Entry {
        std::string screen;
        std::string path;
        std::string notSentBecause;
    };

    // Called by SWEEP_ROWS for each row; true, for a static initialiser.
    static bool declare(Entry entry);
    static const std::vector<Entry>& entries();

    // The request paths the data folder answers: its files under app/ and webservices/,
    // without ".json"/".html" and the selector that follows ".action" or ".shtml".
    static std::set<std::string> pathsInDataFolder(const std::string& dataDir);
};
