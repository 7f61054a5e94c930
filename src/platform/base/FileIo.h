#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Whole-file reads and replace-by-rename writes for the stores kept in the data folder.
class FileIo {
public:
    // Writes bytes to a temporary file beside path and renames it over path, so a reader
    // sees the old file or the new one, never a part of either. With durable, the data and
    // the rename are on the disk before this returns. The file is readable by the user alone.
    static bool writeAtomically(const std::string& path, std::string_view bytes, bool durable,
                                std::string* error = nullptr);
    // Nothing when the file cannot be read; errorNumber tells why (ENOENT: there is none).
    // Opened without waiting and checked before it is read: only a plain file is read
    // (EISDIR for a folder, EINVAL for a FIFO, a device or a socket).
    // With maxBytes, a larger file (or one that grows past it while it is read) does not read
    // (EFBIG), and no more than maxBytes + 1 of it is read.
    static std::optional<std::string> read(const std::string& path, int* errorNumber = nullptr,
                                           size_t maxBytes = SIZE_MAX);
    // The same for a file that is no link and holds at most maxBytes: ELOOP for a link, EFBIG
    // for a larger file (or one that grows past maxBytes while it is read); never reads more.
    static std::optional<std::string> readAtMost(const std::string& path, size_t maxBytes,
                                                 int* errorNumber = nullptr);
    // Whether path names a plain file (no link, folder, FIFO or device) of at most maxBytes,
    // told without opening it, so without waiting; errorNumber as readAtMost's.
    static bool isPlainFileWithin(const std::string& path, size_t maxBytes, int* errorNumber = nullptr);
    // Creates the folder and any missing parents, each new one readable by the user alone.
    static bool makeFolder(const std::string& path, std::string* error = nullptr);
    // Moves a damaged file (or whatever stands in its place) to path + ".damaged", or, after
    // earlier damage, to ".damaged-N", N one past the latest kept, so that none is ever
    // overwritten. Each companion (path + suffix, such as a journal) present moves first to
    // the new name + suffix. Only the latest `keep` asides stay, with their companions. The
    // name it now has; nothing when it could not be moved (errno tells why).
    static std::optional<std::string> setAside(const std::string& path,
                                               const std::vector<std::string>& companions = {},
                                               size_t keep = SIZE_MAX);

private:
    static std::optional<std::string> readOpened(const std::string& path, int extraFlags, size_t maxBytes,
                                                 int* errorNumber);
};

}  // namespace platform
