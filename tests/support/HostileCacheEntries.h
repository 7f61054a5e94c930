#pragma once

#include <algorithm>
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

// A file of a data folder that holds at most `ceiling` bytes: a good one's bytes (`whole`)
// followed by `padding` up to one byte past the ceiling (written out, or a hole of zeros for '\0').
inline bool makeFilePastCeiling(const std::string& path, const std::string& whole, std::uintmax_t ceiling, char padding)
{
    if (!makeSparseFile(path, 0)) return false;
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool written = ::write(fd, whole.data(), whole.size()) == static_cast<ssize_t>(whole.size());
    if (padding != '\0') {
        const std::string block(1 << 20, padding);
        for (std::uintmax_t size = whole.size(); written && size <= ceiling;) {
            const size_t part = static_cast<size_t>(std::min<std::uintmax_t>(block.size(), ceiling + 1 - size));
            written = ::write(fd, block.data(), part) == static_cast<ssize_t>(part);
            size += part;
        }
    }
    written = written && ::ftruncate(fd, static_cast<off_t>(ceiling + 1)) == 0;
    ::close(fd);
    return written;
}

// What a damaged data folder may hold where a file of a ceiling belongs: a sparse file of 64 GB
// and a good file made a byte longer than the ceiling, each of which would be read whole; a
// FIFO, a folder and a link to /dev/zero, which no read of a plain file takes.
inline std::vector<HostileCacheEntry> hostileDataFolderEntries(std::uintmax_t ceiling, std::string whole, char padding)
{
    std::vector<HostileCacheEntry> entries = {
        {"a sparse file of 64 GB", [](const std::string& path) { return makeSparseFile(path, std::uintmax_t{64} << 30); }},
        {"a good file a byte past its ceiling",
         [=](const std::string& path) { return makeFilePastCeiling(path, whole, ceiling, padding); }},
    };
    for (HostileCacheEntry& entry : hostileCacheEntries())
        if (std::string(entry.what) != "a sparse file of 8 GB") entries.push_back(std::move(entry));
    return entries;
}

// What reading such an entry may add to the process's peak at most: far under any entry's
// size, well over the largest real file of these tests.
inline constexpr long kHostileEntryPeakBytes = 64L << 20;
