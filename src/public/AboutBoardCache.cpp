/*
 * Measures and empties a cache folder for the about page. The measuring walks the tree and adds
 * each entry's own lstat size, and the emptying removes the folder and recreates it.
 */
#include "public/AboutBoard.h"

#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace fs = std::filesystem;

float AboutBoard::folderSizeAtPath(const std::string& path)
{
    std::error_code error;
    // symlink_status does not follow a link, so a link at the path counts as present even when its
    // target is missing.
    if (!fs::exists(fs::symlink_status(path, error))) return 0;
    std::int64_t total = 0;
    // The walker does not go into linked folders; an entry it cannot read is left out.
    for (fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error))
        total += fileSizeAtPath(it->path().string());
    // Divides by 1048576 (2^20): 5,242,880 bytes gives 5.0.
    return static_cast<float>(static_cast<double>(total) / 1048576.0);
}

std::int64_t AboutBoard::fileSizeAtPath(const std::string& path)
{
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0) return 0;
    return static_cast<std::int64_t>(entry.st_size);
}

void AboutBoard::removeAllObjectsWithfilePath(const std::string& path)
{
    std::error_code error;
    fs::remove_all(path, error);
    // Recreated so the folder exists again after a successful removal; any error goes into the
    // same code and is ignored.
    fs::create_directories(path, error);
}
