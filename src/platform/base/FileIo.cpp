/*
 * File helpers built on POSIX calls; failures come back as false or nullopt, with a message or an
 * errno. Writes go to a temporary file beside the target, which is then renamed over it. Reads
 * open without blocking and check the file's type and size before reading any byte. setAside moves
 * a damaged file and its companion files to the next free numbered ".damaged" name, then removes
 * old asides beyond a kept count.
 */
#include "platform/base/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <stdio.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string describe(const std::string& what, const std::string& path, int errorNumber)
{
    return what + " " + path + ": " + std::strerror(errorNumber);
}

bool fail(std::string* error, const std::string& message)
{
    if (error) *error = message;
    return false;
}

// Examples: "a/b" gives "a", "/a" gives "/", and "a" gives ".".
std::string parentOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// After a partial write the loop resumes at the unwritten rest; a write interrupted by a signal
// (EINTR) is retried.
bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

bool isPresent(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Never over another file: EEXIST when the name is taken.
bool renameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // EINVAL or ENOSYS means the file system or kernel does not take RENAME_NOREPLACE; any other
    // error is returned as it is.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system that cannot promise it: checked just before.
    if (isPresent(to)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

void removeAside(const std::string& path)
{
    // Errors are ignored; a file or a whole tree is removed.
    std::error_code error;
    std::filesystem::remove_all(path, error);
}

// The names path + ".damaged" (0) and path + ".damaged-N" in path's folder, by their numbers.
std::vector<std::pair<long long, std::string>> asidesOf(const std::string& path, const std::vector<std::string>& companions)
{
    std::vector<std::pair<long long, std::string>> asides;
    const std::string folder = parentOf(path);
    // Example: "/d/x.db" gives the stem "x.db.damaged".
    const std::string stem = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1) +
                             ".damaged";
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, stem.size(), stem) != 0) continue;
        const std::string rest = name.substr(stem.size());
        // This skips the number-0 aside's companions, such as "x.db.damaged-journal" when
        // "-journal" is a companion suffix. Companions of numbered asides fail the digit check
        // below.
        if (std::find(companions.begin(), companions.end(), rest) != companions.end()) continue;
        long long number = 0;
        if (!rest.empty()) {
            // Only "-" followed by 1 to 11 digits is accepted, so stoll cannot overflow. For
            // example, "x.db.damaged-7" is 7 and a bare "x.db.damaged" is 0.
            if (rest.size() < 2 || rest.size() > 12 || rest[0] != '-' ||
                rest.find_first_not_of("0123456789", 1) != std::string::npos)
                continue;
            number = std::stoll(rest.substr(1));
        }
        asides.emplace_back(number, folder + "/" + name);
    }
    // Sorted by number, so the last entry holds the highest number.
    std::sort(asides.begin(), asides.end());
    return asides;
}

// The rename itself is only durable once the folder entry is on the disk.
void syncFolder(const std::string& folder)
{
    // Failures here are ignored; the write has already succeeded.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool FileIo::writeAtomically(const std::string& path, std::string_view bytes, bool durable, std::string* error)
{
    // mkostemp fills in the X's. The temporary file sits in the target's own folder, so the rename
    // stays on one file system.
    std::string temp = path + ".tmp-XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);   // mode 0600
    if (fd < 0) return fail(error, describe("cannot create a file beside", path, errno));
    // errno is saved here so the first failure, not a later call's, is reported.
    bool ok = writeAll(fd, bytes) && (!durable || ::fsync(fd) == 0);
    int savedErrno = errno;
    // A failed close counts only when every step before it succeeded.
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    // On any failure the temporary file is removed and the target is left as it was.
    if (!ok) {
        ::unlink(temp.c_str());
        return fail(error, describe("cannot write", path, savedErrno));
    }
    // The folder is synced only after the rename, so the new entry reaches the disk.
    if (durable) syncFolder(parentOf(path));
    return true;
}

// Opened without waiting (a FIFO would hold open() until a writer came) and checked before a
// byte is read: only a plain file, and, when bounded, one of at most maxBytes, read no further.
std::optional<std::string> FileIo::readOpened(const std::string& path, int extraFlags, size_t maxBytes,
                                              int* errorNumber)
{
    auto failed = [&](int e) -> std::optional<std::string> {
        if (errorNumber) *errorNumber = e;
        return std::nullopt;
    };
    // O_NONBLOCK keeps a FIFO from stalling open(), and O_NOCTTY keeps a terminal from becoming
    // the controlling one.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | extraFlags);
    if (fd < 0) return failed(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<uintmax_t>(info.st_size) > maxBytes) {
        // errno applies only when fstat itself failed; otherwise it is replaced by EISDIR, EINVAL
        // or EFBIG to name the reason.
        int e = errno;
        if (S_ISDIR(info.st_mode))
            e = EISDIR;
        else if (!S_ISREG(info.st_mode))
            e = EINVAL;
        else if (static_cast<uintmax_t>(info.st_size) > maxBytes)
            e = EFBIG;
        ::close(fd);
        return failed(e);
    }
    std::string bytes;
    // Reserving from the stat size is only a hint; growth during the read is caught by the bound
    // below.
    bytes.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        // One byte past the bound tells a file that grew while it was read.
        size_t room = maxBytes - std::min(maxBytes, bytes.size());
        ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, room == SIZE_MAX ? room : room + 1));
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            return failed(e);
        }
        // A zero-byte read means end of file.
        if (n == 0) break;
        if (static_cast<size_t>(n) > room) {
            ::close(fd);
            return failed(EFBIG);
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    // Success reports error number 0, so a caller can tell an empty file from a failure.
    if (errorNumber) *errorNumber = 0;
    return bytes;
}

std::optional<std::string> FileIo::read(const std::string& path, int* errorNumber, size_t maxBytes)
{
    // read() follows symbolic links. readAtMost adds O_NOFOLLOW, so a link as the last path
    // component fails, typically with ELOOP.
    return readOpened(path, 0, maxBytes, errorNumber);
}

std::optional<std::string> FileIo::readAtMost(const std::string& path, size_t maxBytes, int* errorNumber)
{
    return readOpened(path, O_NOFOLLOW, maxBytes, errorNumber);
}

bool FileIo::isPlainFileWithin(const std::string& path, size_t maxBytes, int* errorNumber)
{
    struct stat info {};
    int e = 0;
    // lstat examines a link itself instead of following it, and a link is reported as ELOOP.
    if (::lstat(path.c_str(), &info) != 0)
        e = errno;
    else if (S_ISDIR(info.st_mode))
        e = EISDIR;
    else if (S_ISLNK(info.st_mode))
        e = ELOOP;
    else if (!S_ISREG(info.st_mode))
        e = EINVAL;
    else if (static_cast<uintmax_t>(info.st_size) > maxBytes)
        e = EFBIG;
    if (errorNumber) *errorNumber = e;
    return e == 0;
}

bool FileIo::makeFolder(const std::string& path, std::string* error)
{
    if (path.empty()) return fail(error, "no folder given");
    struct stat info {};
    // stat follows links, so a link to a folder counts as one.
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return true;
        return fail(error, path + " exists and is not a folder");
    }
    std::string parent = parentOf(path);
    // Parents are created first by recursion; the recursion stops at "/" or ".", whose parent is
    // the path itself.
    if (parent != path && !makeFolder(parent, error)) return false;
    // EEXIST is accepted because the folder may have been created between the stat and the mkdir.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return fail(error, describe("cannot create the folder", path, errno));
    return true;
}

std::optional<std::string> FileIo::setAside(const std::string& path, const std::vector<std::string>& companions,
                                            size_t keep)
{
    std::vector<std::pair<long long, std::string>> kept = asidesOf(path, companions);
    // The new number is one past the highest existing aside; the loop below skips any name already
    // held by a file or by one of its companions.
    long long number = kept.empty() ? 0 : kept.back().first + 1;
    auto nameOf = [&](long long n) { return path + ".damaged" + (n == 0 ? std::string() : "-" + std::to_string(n)); };
    auto taken = [&](const std::string& aside) {
        if (isPresent(aside)) return true;
        for (const std::string& suffix : companions)
            if (isPresent(aside + suffix)) return true;
        return false;
    };
    while (taken(nameOf(number))) ++number;
    const std::string aside = nameOf(number);
    // The companions (a journal) first: the file is never found aside without them.
    for (const std::string& suffix : companions)
        if (isPresent(path + suffix) && !renameNoReplace(path + suffix, aside + suffix)) return std::nullopt;
    // If the main file cannot be moved, its already-moved companions are moved back. The rename's
    // errno is restored for the caller.
    if (!renameNoReplace(path, aside)) {
        const int savedErrno = errno;
        for (const std::string& suffix : companions) renameNoReplace(aside + suffix, path + suffix);
        errno = savedErrno;
        return std::nullopt;
    }
    // The new aside joins the sorted list, and all but the newest keep asides are removed with
    // their companions. Example: with keep 2 and asides 0 and 1, adding 2 removes 0.
    kept.emplace_back(number, aside);
    // errno is saved so the removals do not change the value left by the moves.
    const int savedErrno = errno;
    for (size_t i = 0; i + keep < kept.size(); ++i) {
        removeAside(kept[i].second);
        for (const std::string& suffix : companions) removeAside(kept[i].second + suffix);
    }
    errno = savedErrno;
    return aside;
}


}  // namespace platform
