#pragma once

#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// What a damaged data folder may hold where a cached download belongs: each would cost the
// machine (read whole) or hold a thread for good (opened as it is), were it taken as the file.
struct HostileCacheEntry {
    const char* what;
    std::function<bool(const std::string& path)> make;
};

// Clears the way for an entry at path, in a folder made if missing.
inline bool clearedForEntry(const std::string& path)
{
    std::error_code error;
    std::filesystem::remove_all(path, error);
    if (error) return false;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    return !error;
}

inline bool makeSparseFile(const std::string& path, std::uintmax_t bytes)
{
    if (!clearedForEntry(path)) return false;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool sized = ::ftruncate(fd, static_cast<off_t>(bytes)) == 0;
    ::close(fd);
    return sized;
}

inline std::vector<HostileCacheEntry> hostileCacheEntries()
{
    auto cleared = clearedForEntry;
    return {
        {"a sparse file of 8 GB", [](const std::string& path) { return makeSparseFile(path, std::uintmax_t{8} << 30); }},
        {"a link to /dev/zero",
         [cleared](const std::string& path) { return cleared(path) && ::symlink("/dev/zero", path.c_str()) == 0; }},
        {"a FIFO", [cleared](const std::string& path) { return cleared(path) && ::mkfifo(path.c_str(), 0600) == 0; }},
        {"a folder",
         [cleared](const std::string& path) {
             std::error_code error;
             return cleared(path) && std::filesystem::create_directories(path + "/inside", error);
         }},
    };
}

// What reading such an entry may add to the process's peak at most: far under any entry's
// size, well over the largest real file of these tests.
inline constexpr long kHostileEntryPeakBytes = 64L << 20;
