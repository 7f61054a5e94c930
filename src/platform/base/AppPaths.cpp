/*
 * Keeps one process-wide data folder, set either by configure() or, on the first call of any
 * getter, by configuring the default folder. configure() makes the path absolute, creates the
 * folder and its fixed sub-folders, makes the folder private and checks access. It stores the path
 * under the mutex only after all of these succeed, so a failed call leaves any earlier folder in
 * place. The getters append fixed sub-paths to whatever folder is stored.
 */
#include "platform/base/AppPaths.h"

#include "platform/base/FileIo.h"
#include "platform/base/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex gMutex;
// Guarded by gMutex; an empty value means no folder has been configured yet.
std::string gDataDir;   // empty until configured

// Uses HOME when it is set and not empty, else the home folder from the password entry, else /tmp.
std::string homeDir()
{
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/tmp";
}

// The folder must end up private even when it existed before with wider rights.
bool makePrivate(const std::string& path, std::string* error)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (error) *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    // Only the permission bits are compared. A folder already at exactly 0700 is left alone; any
    // other mode, wider or narrower, is set to 0700.
    if ((info.st_mode & 07777) == 0700) return true;
    if (::chmod(path.c_str(), 0700) != 0) {
        if (error) *error = "cannot make " + path + " private to the user: " + std::strerror(errno);
        return false;
    }
    return true;
}

// The lock is released before configure(), which takes it itself. Two threads may then both
// configure the default folder, and the later one stores the same path.
std::string configuredDir()
{
    {
        std::lock_guard lock(gMutex);
        if (!gDataDir.empty()) return gDataDir;
    }
    std::string error;
    std::string fallback = AppPaths::defaultDataDir();
    if (!AppPaths::configure(fallback, &error)) {
        debugLog("AppPaths: %s", error.c_str());
        std::lock_guard lock(gMutex);
        // On failure the unchecked default is still stored, so later calls do not retry. It is
        // stored only if no other thread has stored a folder in the meantime.
        if (gDataDir.empty()) gDataDir = fallback;   // writes will fail and say so
    }
    std::lock_guard lock(gMutex);
    return gDataDir;
}

}  // namespace

std::string AppPaths::defaultDataDir()
{
    // Relative values of XDG_DATA_HOME are to be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Example: XDG_DATA_HOME set to "data" is relative and is ignored, giving
    // $HOME/.local/share/teacher-client.
    std::string base = (xdg && xdg[0] == '/') ? std::string(xdg) : homeDir() + "/.local/share";
    return base + "/teacher-client";
}

bool AppPaths::configure(const std::string& dataDir, std::string* error)
{
    if (dataDir.empty()) {
        if (error) *error = "the data folder is empty";
        return false;
    }
    std::error_code ec;
    // If absolute() fails, the path is kept as given. Trailing slashes are trimmed afterwards but
    // a lone "/" stays, so "/srv/app/" becomes "/srv/app".
    std::string absolute = std::filesystem::absolute(dataDir, ec).lexically_normal().string();
    if (ec) absolute = dataDir;
    while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();

    // The folder is made private before its sub-folders are made. Any of these steps failing
    // returns before gDataDir is touched.
    if (!FileIo::makeFolder(absolute, error) || !makePrivate(absolute, error)) return false;
    for (const char* sub : {"/Documents", "/Library", "/Library/Caches", "/Library/Preferences"})
        if (!FileIo::makeFolder(absolute + sub, error)) return false;
    if (::access(absolute.c_str(), R_OK | W_OK | X_OK) != 0) {
        if (error) *error = "cannot write in " + absolute + ": " + std::strerror(errno);
        return false;
    }
    std::lock_guard lock(gMutex);
    gDataDir = absolute;
    return true;
}

bool AppPaths::isConfigured()
{
    std::lock_guard lock(gMutex);
    return !gDataDir.empty();
}

std::string AppPaths::dataDir() { return configuredDir(); }
std::string AppPaths::documentsDir() { return configuredDir() + "/Documents"; }
std::string AppPaths::libraryDir() { return configuredDir() + "/Library"; }
std::string AppPaths::cachesDir() { return configuredDir() + "/Library/Caches"; }
std::string AppPaths::userDefaultsPath() { return configuredDir() + "/Library/Preferences/UserDefaults.json"; }

}  // namespace platform
