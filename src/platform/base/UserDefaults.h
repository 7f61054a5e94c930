#pragma once

#include "platform/base/Value.h"

#include <mutex>
#include <string>
#include <string_view>

namespace platform {

// The user-defaults store: values of any kind under keys, kept in one file. Every write is
// on the disk before it returns (a new file renamed over the old one), so nothing needs an
// explicit save and a crash never leaves half a file. A damaged file is set aside and the
// store starts empty. Reads and writes copy dictionaries and arrays: what a caller changes
// in a value it read is not stored until it is set again.
class UserDefaults {
public:
    // The most the file may hold. It keeps flags, ids and the records of a sign-in and a school,
    // each from one server reply (at most 16 MB) written once more as text, which at most doubles
    // it. A larger file, or anything but a plain file, is never read: it is set aside as a
    // damaged one is. A write past it fails as a write to a full disk does.
    static constexpr size_t kMaxFileBytes = 32 * 1024 * 1024;

    // The application's store, in the data folder; follows the folder when a test points
    // AppPaths elsewhere.
    static UserDefaults& standard();

    explicit UserDefaults(std::string path);

    // Reads the file afresh (tests use it to check what a restart would see).
    void reload();
    std::string path() const;

    // Whether there is any value under the key (a stored false or null counts).
    bool has(std::string_view key) const;
    // Absent when there is none.
    Value get(std::string_view key) const;
    // Setting absent removes the key. Returns whether the file was written.
    bool set(std::string_view key, const Value& value);
    bool remove(std::string_view key);

    // Lenient reads with the rules of Value.
    bool boolForKey(std::string_view key) const { return get(key).toBool(); }
    long long integerForKey(std::string_view key) const { return get(key).toInt(); }
    double doubleForKey(std::string_view key) const { return get(key).toDouble(); }
    std::string stringForKey(std::string_view key) const { return get(key).toText(); }

    // Writes are durable already; kept for callers that synchronise after a write.
    bool synchronize();

private:
    mutable std::mutex mutex_;
    std::string path_;
    Value values_ = Value::dict();

    void loadLocked();
    bool saveLocked();
    void setAsideDamagedLocked(const char* why);
};

}  // namespace platform
