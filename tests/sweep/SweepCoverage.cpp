/*
 * Keeps a registry of the sweep's rows, filled as the test program starts, and lists the request
 * paths found in the simulator's data folder, so that tests can compare the two sets.
 */
#include "sweep/SweepCoverage.h"

#include <filesystem>

namespace {

std::vector<SweepCoverage::Entry>& table()
{
    // A function-local static, so declare() called from another file's static initialiser finds
    // the vector already built.
    static std::vector<SweepCoverage::Entry> entries;
    return entries;
}

// "app/x/y.action.V.json" -> "app/x/y.action"; empty for a file that is no reply.
std::string requestPathOf(const std::string& file)
{
    if (!file.ends_with(".json") && !file.ends_with(".html")) return {};
    for (const char* end : {".action", ".shtml"}) {
        size_t at = file.find(end);
        // The first match wins: "app/x/y.action.V.json" keeps everything up to and including
        // ".action", giving "app/x/y.action".
        if (at != std::string::npos) return file.substr(0, at + std::string(end).size());
    }
    // Both accepted endings are five characters long, so this removes either one: "app/a/b.json"
    // becomes "app/a/b".
    return file.substr(0, file.size() - 5);
}

}  // namespace

bool SweepCoverage::declare(Entry entry)
{
    table().push_back(std::move(entry));
    return true;
}

const std::vector<SweepCoverage::Entry>& SweepCoverage::entries() { return table(); }

std::set<std::string> SweepCoverage::pathsInDataFolder(const std::string& dataDir)
{
    std::set<std::string> paths;
    for (const char* top : {"app", "webservices"}) {
        std::filesystem::path root = std::filesystem::path(dataDir) / top;
        if (!std::filesystem::is_directory(root)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            // The path is made relative to dataDir with '/' separators, so keys read "app/..." or
            // "webservices/..." on every platform.
            std::string path = requestPathOf(std::filesystem::relative(entry.path(), dataDir).generic_string());
            if (!path.empty()) paths.insert(path);
        }
    }
    return paths;
}
