/*
 * Keeps each served file's bytes in memory, keyed by path, and rereads a file only when its size
 * or modification time has changed. Callers receive shared pointers, so bytes already handed out
 * stay valid after a reread replaces them.
 */
#include "SimFileCache.h"

#include <fstream>

namespace schoolsim {

namespace {

std::shared_ptr<const std::string> readWhole(const std::string& path, std::uintmax_t size)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    auto bytes = std::make_shared<std::string>(size, '\0');
    in.read(bytes->data(), static_cast<std::streamsize>(size));
    // The file may have shrunk since its size was read, so the buffer is cut to what was actually
    // read.
    bytes->resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

}  // namespace

std::shared_ptr<const std::string> SimFileCache::bytes(const std::string& path)
{
    std::error_code error;
    // The file is checked outside the lock, so two threads can read a changed file at once; the
    // last one's bytes stay.
    if (!std::filesystem::is_regular_file(path, error)) return nullptr;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return nullptr;
    const auto written = std::filesystem::last_write_time(path, error);
    if (error) return nullptr;
    std::lock_guard lock(mutex_);
    Kept& kept = kept_[path];
    if (!kept.bytes || kept.size != size || kept.written != written) {
        kept.bytes = readWhole(path, size);
        kept.size = size;
        kept.written = written;
        if (!kept.bytes) {
            // A failed read removes the entry, so the map keeps no empty entries.
            kept_.erase(path);
            return nullptr;
        }
    }
    return kept.bytes;
}

}  // namespace schoolsim
