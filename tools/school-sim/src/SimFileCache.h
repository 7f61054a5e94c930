#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace schoolsim {

// The files the simulator serves, read once and shared by every answer that sends them: a
// client reading a large lesson by many ranged requests at once costs the server a copy of the
// range each, not of the whole file (on a loaded machine, under a sanitizer, those copies kept
// answers back for seconds). A file changed since it was read (its size or time) is read again.
// Safe from any thread.
class SimFileCache {
public:
    // The file's bytes, or nothing when it is not a regular file or cannot be read.
    std::shared_ptr<const std::string> bytes(const std::string& path);

private:
    struct Kept {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written;
        std::shared_ptr<const std::string> bytes;
    };

    std::mutex mutex_;
    std::map<std::string, Kept> kept_;
};

}  // namespace schoolsim
