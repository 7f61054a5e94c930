/*
 * Keeps the user-defaults store in memory as one dictionary and mirrors it to a single JSON file.
 * Loading reads the file, checks its format number and decodes every tagged entry back to its
 * kind. Any read failure other than a missing file, or any entry that does not decode, sets the
 * file aside and leaves the store empty. Each set, remove and synchronize encodes the whole
 * dictionary again and writes it atomically while holding the one mutex, so threads never see half
 * a change. standard() hands out one process-wide store that follows the folder AppPaths names.
 */
#include "platform/base/UserDefaults.h"

#include "platform/base/AppPaths.h"
#include "platform/base/Base64.h"
#include "platform/base/FileIo.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace platform {

// The file is JSON, but every value carries its kind so that what is read back is what was
// stored: a flag stays a flag, a whole double stays a double, data stays data and a JSON
// null inside a dictionary stays null.
//   {"format":1,"values":{"key":["b",true], ...}}
//   ["n"] ["b",bool] ["i",int] ["d","1.5"] ["s",text] ["x",base64] ["a",[...]] ["o",{...}]
namespace {

// Written as "format" and required to match exactly on load; a file with any other number decodes
// to nothing and is set aside.
constexpr int kFormat = 1;

// Turns a value into its tagged array form, recursing through arrays and dictionaries. An absent
// element inside an array has no tag of its own and is written as null, so it reads back as null.
Value encode(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Absent:
    case Value::Kind::Null: return Value::array({"n"});
    case Value::Kind::Bool: return Value::array({"b", v.toBool()});
    case Value::Kind::Int: return Value::array({"i", v});
    // Doubles go as text because JSON has no nan or inf, and a whole double written as a number
    // would read back as an integer: 2.0 is written ["d","2"] and decode turns "2" back into a
    // Double.
    case Value::Kind::Double: return Value::array({"d", formatNumber(v.toDouble())});
    case Value::Kind::Text: return Value::array({"s", v.bytes()});
    case Value::Kind::Data: return Value::array({"x", base64Encode(v.bytes(), false)});
    case Value::Kind::Array: {
        Value items = Value::array();
        for (const Value& item : v.elements()) items.append(encode(item));
        return Value::array({"a", items});
    }
    case Value::Kind::Dict: {
        Value entries = Value::dict();
        for (const auto& [key, item] : v.items()) entries.set(key, encode(item));
        return Value::array({"o", entries});
    }
    }
    // Reached only for a kind outside the enumeration, which is written as null.
    return Value::array({"n"});
}

// Nothing when the encoded value is not one this file format writes.
std::optional<Value> decode(const Value& e)
{
    if (!e.isArray() || e.count() < 1 || !e[0].isText()) return std::nullopt;
    const std::string& tag = e[0].bytes();
    // Indexing past the end gives an absent value, so reading the payload before the count check
    // is harmless. ["n"] needs exactly one element and every other tag exactly two.
    const Value& payload = e[1];
    if (tag == "n" && e.count() == 1) return Value::null();
    if (e.count() != 2) return std::nullopt;
    if (tag == "b" && payload.isBool()) return Value(payload.toBool());
    if (tag == "i" && payload.kind() == Value::Kind::Int) return payload;
    if (tag == "s" && payload.isText()) return payload;
    // The whole text must be the number: "1.5" decodes, while "" or "1.5x" is rejected because end
    // stops short of the terminator.
    if (tag == "d" && payload.isText()) {
        const std::string& text = payload.bytes();
        char* end = nullptr;
        double d = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0') return std::nullopt;
        return Value(d);
    }
    if (tag == "x" && payload.isText()) {
        auto bytes = base64Decode(payload.bytes());
        if (!bytes) return std::nullopt;
        return Value::data(std::move(*bytes));
    }
    if (tag == "a" && payload.isArray()) {
        Value items = Value::array();
        for (const Value& item : payload.elements()) {
            auto decoded = decode(item);
            // One bad element rejects the whole value, and through decodeFile the whole file.
            if (!decoded) return std::nullopt;
            items.append(std::move(*decoded));
        }
        return items;
    }
    if (tag == "o" && payload.isDict()) {
        Value entries = Value::dict();
        for (const auto& [key, item] : payload.items()) {
            auto decoded = decode(item);
            if (!decoded) return std::nullopt;
            entries.set(key, std::move(*decoded));
        }
        return entries;
    }
    return std::nullopt;
}

std::optional<Value> decodeFile(const std::string& text)
{
    Value root = JsonCodec::parse(text);
    if (!root.isDict() || root["format"].kind() != Value::Kind::Int || root["format"].toInt() != kFormat ||
        !root["values"].isDict())
        return std::nullopt;
    Value values = Value::dict();
    for (const auto& [key, item] : root["values"].items()) {
        auto decoded = decode(item);
        if (!decoded) return std::nullopt;
        values.set(key, std::move(*decoded));
    }
    return values;
}

}  // namespace

// Created at the first call with the current path and kept for the whole process. Each later call
// compares AppPaths' path again. When it has moved, the same object takes the new path and loads
// it, dropping the values read from the old one.
UserDefaults& UserDefaults::standard()
{
    static UserDefaults* store = new UserDefaults(AppPaths::userDefaultsPath());
    std::string path = AppPaths::userDefaultsPath();
    {
        std::lock_guard lock(store->mutex_);
        if (store->path_ != path) {
            store->path_ = path;
            store->loadLocked();
        }
    }
    return *store;
}

UserDefaults::UserDefaults(std::string path) : path_(std::move(path))
{
    std::lock_guard lock(mutex_);
    loadLocked();
}

void UserDefaults::reload()
{
    std::lock_guard lock(mutex_);
    loadLocked();
}

std::string UserDefaults::path() const
{
    std::lock_guard lock(mutex_);
    return path_;
}

void UserDefaults::loadLocked()
{
    // Emptied first, so every early return below leaves an empty store rather than a partial one.
    values_ = Value::dict();
    int errorNumber = 0;
    auto text = FileIo::readAtMost(path_, kMaxFileBytes, &errorNumber);
    if (!text) {
        // A missing file is a first start, not damage, and is left alone.
        if (errorNumber != ENOENT) setAsideDamagedLocked(std::strerror(errorNumber));
        return;
    }
    auto values = decodeFile(*text);
    if (!values) {
        setAsideDamagedLocked("not a user-defaults file");
        return;
    }
    values_ = std::move(*values);
}

// Keeps the damaged file for a look later, under a name no later damage overwrites.
void UserDefaults::setAsideDamagedLocked(const char* why)
{
    // Only logs: the store goes on empty whether or not the file could be moved.
    if (auto aside = FileIo::setAside(path_))
        debugLog("UserDefaults: %s is damaged (%s); kept as %s, starting empty", path_.c_str(), why, aside->c_str());
    else
        debugLog("UserDefaults: %s is damaged (%s) and cannot be set aside: %s; starting empty", path_.c_str(), why,
                 std::strerror(errno));
}

bool UserDefaults::saveLocked()
{
    // Rebuilds the whole file from values_ on every call, not just the changed key.
    Value encoded = Value::dict();
    for (const auto& [key, item] : values_.items()) encoded.set(key, encode(item));
    std::string text = JsonCodec::serialize(Value::dict({{"format", kFormat}, {"values", encoded}}));
    // Checked before writing so that the file on disk keeps its previous contents while the change
    // stays in values_ only.
    if (text.size() > kMaxFileBytes) {
        debugLog("UserDefaults: %zu bytes are more than the file may hold; %s keeps what it had", text.size(),
                 path_.c_str());
        return false;
    }
    std::string error;
    if (FileIo::writeAtomically(path_, text, true, &error)) return true;
    debugLog("UserDefaults: %s", error.c_str());
    return false;
}

bool UserDefaults::has(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    return values_.has(key);
}

Value UserDefaults::get(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    // values_ may share nested arrays and dictionaries with a returned Value, so a deep copy keeps
    // a caller's edits out of the store.
    return values_[key].deepCopy();
}

bool UserDefaults::set(std::string_view key, const Value& value)
{
    // Checked before taking the lock because remove takes the same non-recursive mutex itself.
    if (value.isAbsent()) return remove(key);
    std::lock_guard lock(mutex_);
    // Copied in deeply so that a caller's later edits to its own dictionary cannot reach values_
    // without being written.
    values_.set(key, value.deepCopy());
    // values_ keeps the new value even when the write fails, until a reload or a later successful
    // write.
    return saveLocked();
}

bool UserDefaults::remove(std::string_view key)
{
    std::lock_guard lock(mutex_);
    // Nothing to remove means nothing to write, and that counts as success.
    if (!values_.has(key)) return true;
    values_.remove(key);
    return saveLocked();
}

bool UserDefaults::synchronize()
{
    std::lock_guard lock(mutex_);
    return saveLocked();
}

}  // namespace platform
