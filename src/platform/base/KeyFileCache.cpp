#include "platform/base/KeyFileCache.h"

#include "platform/base/AppPaths.h"
#include "platform/base/FileIo.h"
#include "platform/base/Log.h"
#include "platform/base/Md5.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr size_t kMaxExtension = 5;

bool isAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The extension of the key's last path segment, ignoring a query or fragment, when it is
// one to five ASCII letters or digits; otherwise none.
std::string_view plainExtension(std::string_view key)
{
    key = key.substr(0, key.find_first_of("?#"));
    key = key.substr(key.find_last_of('/') == std::string_view::npos ? 0 : key.find_last_of('/') + 1);
    size_t dot = key.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    std::string_view extension = key.substr(dot + 1);
    if (extension.empty() || extension.size() > kMaxExtension) return {};
    for (char c : extension)
        if (!isAsciiAlnum(c)) return {};
    return extension;
}

std::string cacheFolderIn(const std::string& caches) { return caches + "/KeyFileCache"; }

// A folder where a kept file belongs holds nothing of the cache's and would block every later
// write under its key: it goes, with what it holds.
void clearFolderAt(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
    std::error_code error;
    std::filesystem::remove_all(path, error);
    if (error) debugLog("KeyFileCache: cannot remove the folder %s: %s", path.c_str(), error.message().c_str());
}

bool removeEntry(const std::string& path)
{
    clearFolderAt(path);
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    debugLog("KeyFileCache: cannot remove %s: %s", path.c_str(), std::strerror(errno));
    return false;
}

// Whatever stands under a key that is not a usable file goes, unless there is none.
void dropUnlessMissing(const std::string& path, int errorNumber)
{
    if (errorNumber == 0 || errorNumber == ENOENT) return;
    debugLog("KeyFileCache: dropping %s: %s", path.c_str(), std::strerror(errorNumber));
    removeEntry(path);
}

}  // namespace

KeyFileCache& KeyFileCache::shared()
{
    static std::mutex mutex;
    static KeyFileCache* cache = new KeyFileCache(cacheFolderIn(AppPaths::cachesDir()));
    std::string folder = cacheFolderIn(AppPaths::cachesDir());
    std::lock_guard lock(mutex);
    if (cache->folder_ != folder) cache->folder_ = folder;
    return *cache;
}

KeyFileCache::KeyFileCache(std::string folder) : folder_(std::move(folder)) {}

std::string KeyFileCache::fileNameForKey(std::string_view key)
{
    std::string name = md5Hex(key);
    std::string_view extension = plainExtension(key);
    if (!extension.empty()) {
        name += '.';
        name += extension;
    }
    return name;
}

std::string KeyFileCache::pathForKey(std::string_view key) const { return folder_ + "/" + fileNameForKey(key); }

std::optional<std::string> KeyFileCache::usablePath(std::string_view key, size_t maxBytes) const
{
    std::string path = pathForKey(key);
    int errorNumber = 0;
    if (FileIo::isPlainFileWithin(path, maxBytes, &errorNumber)) return path;
    dropUnlessMissing(path, errorNumber);
    return std::nullopt;
}

bool KeyFileCache::has(std::string_view key, size_t maxBytes) const
{
    // A file that cannot be read counts as none, so that a tap fetches it again.
    auto path = usablePath(key, maxBytes);
    return path && ::access(path->c_str(), R_OK) == 0;
}

std::optional<std::string> KeyFileCache::get(std::string_view key, size_t maxBytes) const
{
    const std::string path = pathForKey(key);
    int errorNumber = 0;
    auto bytes = FileIo::readAtMost(path, maxBytes, &errorNumber);
    if (!bytes && errorNumber != EACCES) dropUnlessMissing(path, errorNumber);
    return bytes;
}

bool KeyFileCache::set(std::string_view key, const std::optional<std::string>& bytes)
{
    if (!bytes) return remove(key);
    // The folder may have been emptied or removed since the last write.
    std::string error;
    clearFolderAt(pathForKey(key));
    if (!FileIo::makeFolder(folder_, &error) || !FileIo::writeAtomically(pathForKey(key), *bytes, false, &error)) {
        debugLog("KeyFileCache: %s", error.c_str());
        return false;
    }
    return true;
}

bool KeyFileCache::adopt(std::string_view key, const std::string& file)
{
    std::string error;
    std::string path = pathForKey(key);
    clearFolderAt(path);
    if (FileIo::makeFolder(folder_, &error) && ::rename(file.c_str(), path.c_str()) == 0) return true;
    if (error.empty()) error = "cannot move " + file + " to " + path + ": " + std::strerror(errno);
    debugLog("KeyFileCache: %s", error.c_str());
    ::unlink(file.c_str());
    return false;
}

bool KeyFileCache::remove(std::string_view key) { return removeEntry(pathForKey(key)); }

}  // namespace platform
