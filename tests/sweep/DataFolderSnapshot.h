#pragma once

#include <map>
#include <string>
#include <vector>

// What the data folder holds at one moment: every file (the user defaults, the message
// stores, the caches) by its path inside the folder, with a digest of its bytes.
class DataFolderSnapshot {
public:
    explicit DataFolderSnapshot(const std::string& folder);

    // The files added, removed or changed since `before`, except those under one of the
    // prefixes (paths inside the folder) a failure may change; each with what happened.
    std::vector<std::string> changesSince(const DataFolderSnapshot& before,
                                          const std::vector<std::string>& mayChange) const;

private:
    std::map<std::string, std::string> digests_;
};
