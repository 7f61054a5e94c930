#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Files kept under keys in a folder of their own (Library/Caches/KeyFileCache), which the
// about page measures and empties as a whole. Keys come from servers, so a key never
// becomes a path: a file is named by the MD5 of its key, plus the key's extension when it
// is a short plain one, so that "lesson.pdf" still opens as a PDF.
class KeyFileCache {
public:
    // The application's cache, in the data folder; follows the folder when a test points
    // AppPaths elsewhere.
    static KeyFileCache& shared();

    explicit KeyFileCache(std::string folder);

    // A kept file is used only while it is one a download of its kind could have made: a
    // plain file (no link, folder, FIFO or device) of at most maxBytes, the ceiling of its
    // kind's downloads. Anything else under the key is dropped, so that the key is fetched
    // again. None of these waits on what the entry has become, nor reads past maxBytes.
    //
    // The kept file's path, told by its entry alone (the file is not opened).
    std::optional<std::string> usablePath(std::string_view key, size_t maxBytes) const;
    // Whether a usable, readable file is kept under the key.
    bool has(std::string_view key, size_t maxBytes) const;
    // The kept file's bytes: to be read off the run loop, as they may be many.
    std::optional<std::string> get(std::string_view key, size_t maxBytes) const;
    // Replaces the file at once (a new file renamed over the old one); nothing removes the
    // key. Returns whether the cache now holds what was asked.
    bool set(std::string_view key, const std::optional<std::string>& bytes);
    // Moves a whole file (one inside this folder, such as a download's) in under the key,
    // replacing any earlier one; the file is gone either way. Set, adopt and remove clear a
    // folder found where the key's file belongs.
    bool adopt(std::string_view key, const std::string& file);
    bool remove(std::string_view key);

    // The file's name inside the folder, and its full path (whether or not it exists).
    static std::string fileNameForKey(std::string_view key);
    std::string pathForKey(std::string_view key) const;
    const std::string& folderPath() const { return folder_; }

private:
    std::string folder_;
};

}  // namespace platform
