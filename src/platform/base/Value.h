#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

class Value;
class ValueDict;
using ValueArray = std::vector<Value>;

// The dynamic value the whole system passes around: server records, user defaults,
// signal payloads. Dictionaries and arrays are shared objects (copying a Value copies a
// reference), so a record handed to another screen is the same record; numbers and texts
// are plain values. Every lenient read lives here.
class Value {
public:
    enum class Kind { Absent, Null, Bool, Int, Double, Text, Data, Array, Dict };

    Value() = default;                       // absent
    Value(bool b);
    Value(int i);
    Value(unsigned i);
    Value(long i);
    Value(long long i);
    Value(unsigned long i);
    Value(unsigned long long i);
    Value(double d);
    Value(const char* text);
    Value(std::string text);
    Value(std::string_view text);

    static Value null();
    static Value array();
    static Value array(std::initializer_list<Value> items);
    static Value dict();
    static Value dict(std::initializer_list<std::pair<std::string, Value>> items);
    static Value data(std::string bytes);

    Kind kind() const { return kind_; }
    bool isAbsent() const { return kind_ == Kind::Absent; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isBool() const { return kind_ == Kind::Bool; }
    bool isNumber() const { return kind_ == Kind::Int || kind_ == Kind::Double || kind_ == Kind::Bool; }
    bool isText() const { return kind_ == Kind::Text; }
    bool isData() const { return kind_ == Kind::Data; }
    bool isArray() const { return kind_ == Kind::Array; }
    bool isDict() const { return kind_ == Kind::Dict; }
    // Absent or JSON null: "no value" for the screens that test a key before reading it.
    bool isNothing() const { return kind_ == Kind::Absent || kind_ == Kind::Null; }

    // Lenient reads: absent reads as 0, false, empty text. Numbers beyond the integer range
    // read as its nearest end.
    long long toInt() const;
    int toInt32() const;
    double toDouble() const;
    bool toBool() const;
    std::string toText() const;
    // The "%@" form: absent "(null)", JSON null "<null>", numbers in shortest decimal form,
    // flags "1"/"0", collections as compact JSON.
    std::string description() const;
    // Data bytes (texts give their UTF-8 bytes).
    const std::string& bytes() const;

    // Dictionary access; on anything but a dictionary reads give absent and writes do nothing.
    // Setting absent removes the key (a dictionary holds no absent entries).
    const Value& operator[](std::string_view key) const;
    const Value& get(std::string_view key) const { return (*this)[key]; }
    bool has(std::string_view key) const;
    void set(std::string_view key, Value value) const;
    void set(std::string&& key, Value value) const;   // takes the key's storage
    void set(const char* key, Value value) const { set(std::string_view(key), std::move(value)); }
    void set(const std::string& key, Value value) const { set(std::string_view(key), std::move(value)); }
    void remove(std::string_view key) const;
    std::vector<std::string> keys() const;
    const std::vector<std::pair<std::string, Value>>& items() const;

    // Array access; out of range reads give absent.
    const Value& operator[](size_t index) const;
    const Value& at(size_t index) const { return (*this)[index]; }
    const Value& operator[](int index) const;
    void append(Value value) const;
    void insert(size_t index, Value value) const;
    void removeAt(size_t index) const;
    void removeAll() const;
    // Room for n entries of a dictionary or array, for builders that know their size.
    void reserve(size_t n) const;
    const ValueArray& elements() const;
    ValueArray& mutableElements() const;

    // Number of entries of a dictionary or array, bytes of text or data, else 0.
    size_t count() const;
    bool empty() const { return count() == 0; }

    // A new collection holding the same entries ("a copy of the row").
    Value shallowCopy() const;
    Value deepCopy() const;
    // The same shared object (for collections), or equal plain values.
    bool sameObject(const Value& other) const;
    // Deep equality; an integer and a double compare by exact value; dictionaries ignore order.
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

private:
    // Integers above the signed range (ids are unsigned on some servers) keep every digit as
    // unsigned long long, still of kind Int.
    using Storage = std::variant<std::monostate, bool, long long, unsigned long long, double, std::string,
                                 std::shared_ptr<ValueArray>, std::shared_ptr<ValueDict>>;
    Kind kind_ = Kind::Absent;
    Storage storage_;

    ValueArray* arrayPtr() const;
    ValueDict* dictPtr() const;
};

// Insertion-ordered dictionary; small ones are searched linearly, large ones get an index.
class ValueDict {
public:
    using Entry = std::pair<std::string, Value>;
    const Value* find(std::string_view key) const;
    void set(std::string_view key, Value value);   // absent removes the key
    void set(std::string&& key, Value value);
    void remove(std::string_view key);
    void reserve(size_t n) { entries_.reserve(n); }
    // Appends without looking for an existing key (parsers that know keys are new).
    void appendUnchecked(std::string key, Value value);
    const std::vector<Entry>& entries() const { return entries_; }
    size_t size() const { return entries_.size(); }

private:
    std::vector<Entry> entries_;
    // Built on demand once a dictionary grows large; dropped by removals.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };
    mutable std::unique_ptr<std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>>> index_;
};

// Shortest decimal form of a double ("0", "12", "1.5", "0.1", "1e+300").
std::string formatNumber(double d);

}  // namespace platform
