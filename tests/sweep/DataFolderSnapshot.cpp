/*
 * Records an MD5 digest of every regular file under a folder, keyed by its path relative to that
 * folder. changesSince() compares this snapshot with an earlier one and lists each path as added,
 * changed or removed. Paths that begin with any of the given prefixes are skipped.
 */
#include "sweep/DataFolderSnapshot.h"

#include "platform/base/Md5.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string digestOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return platform::md5Hex(bytes.str());
}

bool allowed(const std::string& path, const std::vector<std::string>& mayChange)
{
    // A plain string prefix: "cache" also matches "cache2/x".
    return std::any_of(mayChange.begin(), mayChange.end(),
                       [&](const std::string& prefix) { return path.starts_with(prefix); });
}

}  // namespace

DataFolderSnapshot::DataFolderSnapshot(const std::string& folder)
{
    std::error_code error;
    // A walk error ends the walk quietly, so the snapshot then holds only what was seen so far.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // Caches are written by background threads while we walk: an entry may vanish under us
        // (a temporary renamed into place), so nothing here may touch the disk beyond the entry.
        std::error_code entryError;
        if (!it->is_regular_file(entryError)) continue;
        digests_[it->path().lexically_relative(folder).string()] = digestOf(it->path());
    }
}

std::vector<std::string> DataFolderSnapshot::changesSince(const DataFolderSnapshot& before,
                                                          const std::vector<std::string>& mayChange) const
{
    std::vector<std::string> changes;
    for (const auto& [path, digest] : digests_) {
        if (allowed(path, mayChange)) continue;
        auto old = before.digests_.find(path);
        if (old == before.digests_.end())
            changes.push_back(path + " (added)");
        else if (old->second != digest)
            changes.push_back(path + " (changed)");
    }
    // Paths present before but absent now are reported as removed, unless a prefix allows them.
    for (const auto& [path, digest] : before.digests_)
        if (!digests_.count(path) && !allowed(path, mayChange)) changes.push_back(path + " (removed)");
    return changes;
}
