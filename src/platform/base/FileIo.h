#pragma once

#include <optional>
#include <string>
#include <string_view>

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
    static std::optional<std::string> read(const std::string& path, int* errorNumber = nullptr);
    // Creates the folder and any missing parents, each new one readable by the user alone.
    static bool makeFolder(const std::string& path, std::string* error = nullptr);
    // Moves a damaged file (or whatever stands in its place) to path + ".damaged", or to
    // ".damaged-N" when earlier damage holds that name, so that none is ever overwritten.
    // The name it now has; nothing when it could not be moved (errno tells why).
    static std::optional<std::string> setAside(const std::string& path);
};

}  // namespace platform
