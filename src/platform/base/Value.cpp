/*
 * Implements Value, a tagged value whose storage_ variant holds a flag, a signed or
 * above-signed-range integer, a double, bytes for text and data, or a shared pointer to an array
 * or a dictionary. Because containers sit behind that pointer, the mutators are const and change
 * the container in place, while shallowCopy and deepCopy build new ones. The lenient to* reads
 * convert across kinds: text is read by its leading number or flag, doubles and out-of-range
 * integers saturate, and other kinds give zero, false or empty. Equality compares integers and
 * doubles exactly across the two kinds, and compares dictionaries regardless of order. ValueDict
 * keeps entries in insertion order and adds a hash index once it grows past sixteen.
 */
#include "platform/base/Value.h"

#include "platform/base/JsonCodec.h"

#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace platform {

namespace {

// Returned by reference for every missing key or index, so lookups never hand out a reference to a
// temporary.
const Value& absentValue()
{
    static const Value absent;
    return absent;
}

const std::string& emptyString()
{
    static const std::string empty;
    return empty;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Leading number of a text, the way the platform's text-to-number reads do it:
// blanks, an optional sign, digits, an optional fraction and exponent; anything else stops.
double leadingDouble(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') { ++i; ++digits; }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') { ++i; ++digits; }
    }
    // Digits are counted on both sides of the point, so "." or "-" alone reads as 0 while ".5"
    // reads as 0.5.
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        // An exponent is taken only with at least one digit: "2e" and "2e+" stop before the e and
        // read as 2, while "  -2.5e3kg" reads as -2500.
        if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
            i = j;
        }
    }
    std::string number(s.substr(start, i - start));
    // from_chars accepts a leading minus but not a plus, so the plus is dropped.
    if (!number.empty() && number[0] == '+') number.erase(0, 1);
    double d = 0;
    auto result = std::from_chars(number.data(), number.data() + number.size(), d);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone here; a text read as a number gives an infinity
        // (or 0 on underflow) as the C reads do. The "C" locale keeps "." the decimal point.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
        return strtod_l(number.c_str(), nullptr, cLocale);
    }
    return d;
}

long long leadingInt(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    unsigned long long n = 0;
    bool overflow = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        unsigned digit = static_cast<unsigned>(s[i] - '0');
        // Stops growing once another digit would pass INT64_MAX, but later digits are still
        // consumed. Both signs saturate: "-99999999999999999999" gives INT64_MIN.
        if (n > (static_cast<unsigned long long>(INT64_MAX) - digit) / 10) overflow = true;
        else n = n * 10 + digit;
        ++i;
    }
    if (overflow) return negative ? INT64_MIN : INT64_MAX;
    return negative ? -static_cast<long long>(n) : static_cast<long long>(n);
}

bool leadingFlag(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    while (i < s.size() && s[i] == '0') ++i;
    // After blanks, a sign and any zeros, the first remaining character decides: "007", "-1" and
    // "yes" are true, while "000", "0.5" and "no" are false.
    if (i >= s.size()) return false;
    char c = s[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

constexpr double kTwoTo63 = 9223372036854775808.0;
constexpr double kTwoTo64 = 18446744073709551616.0;

long long doubleToInt(double d)
{
    if (std::isnan(d)) return 0;
    // 2^63 itself does not fit a long long, so the upper check is >=; -2^63 does fit, so the lower
    // check is <.
    if (d >= kTwoTo63) return INT64_MAX;
    if (d < -kTwoTo63) return INT64_MIN;
    return static_cast<long long>(d);
}

// Exact comparison of an integer with a double: 2^53 + 1 is not 2^53.0.
bool intEqualsDouble(long long i, double d)
{
    // The negated range test also rejects NaN. Both tests must pass before the cast, because
    // casting an out-of-range or NaN double to an integer is undefined.
    if (!(d >= -kTwoTo63 && d < kTwoTo63) || std::trunc(d) != d) return false;
    return static_cast<long long>(d) == i;
}

bool unsignedEqualsDouble(unsigned long long u, double d)
{
    if (!(d >= 0 && d < kTwoTo64) || std::trunc(d) != d) return false;
    return static_cast<unsigned long long>(d) == u;
}

}  // namespace

std::string formatNumber(double d)
{
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    // Both 0.0 and -0.0 print as "0".
    if (d == 0) return "0";
    char buffer[64];
    // to_chars without a format gives the shortest text that reads back to the same double: 0.1
    // prints as "0.1" and 2.0 as "2".
    auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
    return std::string(buffer, result.ptr);
}

Value::Value(bool b) : kind_(Kind::Bool), storage_(b) {}
Value::Value(int i) : kind_(Kind::Int), storage_(static_cast<long long>(i)) {}
Value::Value(unsigned i) : kind_(Kind::Int), storage_(static_cast<long long>(i)) {}
Value::Value(long i) : kind_(Kind::Int), storage_(static_cast<long long>(i)) {}
Value::Value(long long i) : kind_(Kind::Int), storage_(i) {}
Value::Value(unsigned long i) : Value(static_cast<unsigned long long>(i)) {}
Value::Value(unsigned long long i)
{
    kind_ = Kind::Int;
    if (i > static_cast<unsigned long long>(INT64_MAX)) {
        storage_ = i;
    } else {
        kind_ = Kind::Int;
        storage_ = static_cast<long long>(i);
    }
}
Value::Value(double d) : kind_(Kind::Double), storage_(d) {}
// A null pointer gives empty text.
Value::Value(const char* text) : kind_(Kind::Text), storage_(std::string(text ? text : "")) {}
Value::Value(std::string text) : kind_(Kind::Text), storage_(std::move(text)) {}
Value::Value(std::string_view text) : kind_(Kind::Text), storage_(std::string(text)) {}

Value Value::null()
{
    Value v;
    v.kind_ = Kind::Null;
    return v;
}

Value Value::array()
{
    Value v;
    v.kind_ = Kind::Array;
    v.storage_ = std::make_shared<ValueArray>();
    return v;
}

Value Value::array(std::initializer_list<Value> items)
{
    Value v = array();
    // Absent items are kept as elements here, unlike in a dictionary.
    v.arrayPtr()->assign(items.begin(), items.end());
    return v;
}

Value Value::dict()
{
    Value v;
    v.kind_ = Kind::Dict;
    v.storage_ = std::make_shared<ValueDict>();
    return v;
}

Value Value::dict(std::initializer_list<std::pair<std::string, Value>> items)
{
    Value v = dict();
    // Goes through set, so a repeated key keeps its last value at its first position, and absent
    // values are dropped.
    for (const auto& [key, value] : items) v.set(key, value);
    return v;
}

Value Value::data(std::string bytes)
{
    Value v;
    v.kind_ = Kind::Data;
    v.storage_ = std::move(bytes);
    return v;
}

ValueArray* Value::arrayPtr() const
{
    if (kind_ != Kind::Array) return nullptr;
    return std::get<std::shared_ptr<ValueArray>>(storage_).get();
}

ValueDict* Value::dictPtr() const
{
    if (kind_ != Kind::Dict) return nullptr;
    return std::get<std::shared_ptr<ValueDict>>(storage_).get();
}

long long Value::toInt() const
{
    switch (kind_) {
    case Kind::Bool: return std::get<bool>(storage_) ? 1 : 0;
    case Kind::Int:
        if (std::holds_alternative<unsigned long long>(storage_)) return INT64_MAX;
        return std::get<long long>(storage_);
    case Kind::Double: return doubleToInt(std::get<double>(storage_));
    case Kind::Text: return leadingInt(std::get<std::string>(storage_));
    default: return 0;
    }
}

int Value::toInt32() const
{
    if (kind_ == Kind::Double) {
        double d = std::get<double>(storage_);
        if (std::isnan(d)) return 0;
        // Out-of-range and infinite doubles clamp to the int range instead of overflowing the
        // cast; 3.9 truncates to 3.
        if (d >= INT_MAX) return INT_MAX;
        if (d <= INT_MIN) return INT_MIN;
        return static_cast<int>(d);
    }
    // Every other kind goes through toInt and is then clamped: an integer of 5000000000 gives
    // INT_MAX.
    long long i = toInt();
    if (i > INT_MAX) return INT_MAX;
    if (i < INT_MIN) return INT_MIN;
    return static_cast<int>(i);
}

double Value::toDouble() const
{
    switch (kind_) {
    case Kind::Bool: return std::get<bool>(storage_) ? 1 : 0;
    case Kind::Int:
        if (auto big = std::get_if<unsigned long long>(&storage_)) return static_cast<double>(*big);
        return static_cast<double>(std::get<long long>(storage_));
    case Kind::Double: return std::get<double>(storage_);
    case Kind::Text: return leadingDouble(std::get<std::string>(storage_));
    default: return 0;
    }
}

bool Value::toBool() const
{
    switch (kind_) {
    case Kind::Bool: return std::get<bool>(storage_);
    case Kind::Int: return std::holds_alternative<unsigned long long>(storage_) || std::get<long long>(storage_) != 0;
    case Kind::Double: return std::get<double>(storage_) != 0;
    case Kind::Text: return leadingFlag(std::get<std::string>(storage_));
    default: return false;
    }
}

std::string Value::toText() const
{
    switch (kind_) {
    case Kind::Absent:
    // Absent and null give empty text here although description names them, so a text read of a
    // missing key is empty.
    case Kind::Null: return std::string();
    default: return description();
    }
}

std::string Value::description() const
{
    switch (kind_) {
    case Kind::Absent: return "(null)";
    case Kind::Null: return "<null>";
    case Kind::Bool: return std::get<bool>(storage_) ? "1" : "0";
    case Kind::Int:
        if (auto big = std::get_if<unsigned long long>(&storage_)) return std::to_string(*big);
        return std::to_string(std::get<long long>(storage_));
    case Kind::Double: return formatNumber(std::get<double>(storage_));
    case Kind::Text:
    case Kind::Data: return std::get<std::string>(storage_);
    case Kind::Array:
    case Kind::Dict: return JsonCodec::serialize(*this);
    }
    return std::string();
}

const std::string& Value::bytes() const
{
    if (kind_ == Kind::Text || kind_ == Kind::Data) return std::get<std::string>(storage_);
    // A static empty string keeps the returned reference valid for kinds that have no bytes.
    return emptyString();
}

const Value& Value::operator[](std::string_view key) const
{
    const ValueDict* d = dictPtr();
    if (!d) return absentValue();
    const Value* found = d->find(key);
    return found ? *found : absentValue();
}

bool Value::has(std::string_view key) const
{
    const ValueDict* d = dictPtr();
    return d && d->find(key) != nullptr;
}

void Value::set(std::string_view key, Value value) const
{
    if (ValueDict* d = dictPtr()) d->set(key, std::move(value));
}

void Value::set(std::string&& key, Value value) const
{
    if (ValueDict* d = dictPtr()) d->set(std::move(key), std::move(value));
}

void Value::remove(std::string_view key) const
{
    if (ValueDict* d = dictPtr()) d->remove(key);
}

std::vector<std::string> Value::keys() const
{
    std::vector<std::string> result;
    if (const ValueDict* d = dictPtr()) {
        result.reserve(d->size());
        for (const auto& entry : d->entries()) result.push_back(entry.first);
    }
    return result;
}

const std::vector<std::pair<std::string, Value>>& Value::items() const
{
    static const std::vector<std::pair<std::string, Value>> none;
    const ValueDict* d = dictPtr();
    return d ? d->entries() : none;
}

const Value& Value::operator[](size_t index) const
{
    const ValueArray* a = arrayPtr();
    if (!a || index >= a->size()) return absentValue();
    return (*a)[index];
}

const Value& Value::operator[](int index) const
{
    // Negative indexes give absent.
    if (index < 0) return absentValue();
    return (*this)[static_cast<size_t>(index)];
}

void Value::append(Value value) const
{
    if (ValueArray* a = arrayPtr()) a->push_back(std::move(value));
}

void Value::insert(size_t index, Value value) const
{
    // An index past the end appends.
    if (ValueArray* a = arrayPtr()) a->insert(a->begin() + static_cast<long>(std::min(index, a->size())), std::move(value));
}

void Value::removeAt(size_t index) const
{
    ValueArray* a = arrayPtr();
    if (a && index < a->size()) a->erase(a->begin() + static_cast<long>(index));
}

void Value::reserve(size_t n) const
{
    if (ValueArray* a = arrayPtr()) a->reserve(n);
    if (ValueDict* d = dictPtr()) d->reserve(n);
}

void Value::removeAll() const
{
    if (ValueArray* a = arrayPtr()) a->clear();
    // Replacing the dictionary also drops its hash index.
    if (ValueDict* d = dictPtr()) *d = ValueDict();
}

const ValueArray& Value::elements() const
{
    static const ValueArray none;
    const ValueArray* a = arrayPtr();
    return a ? *a : none;
}

ValueArray& Value::mutableElements() const
{
    // For a value that is not an array, callers get a cleared per-thread scratch vector, so
    // whatever they put into it is not kept.
    static thread_local ValueArray scratch;
    ValueArray* a = arrayPtr();
    if (a) return *a;
    scratch.clear();
    return scratch;
}

size_t Value::count() const
{
    if (const ValueArray* a = arrayPtr()) return a->size();
    if (const ValueDict* d = dictPtr()) return d->size();
    // Text and data count bytes, not characters.
    if (kind_ == Kind::Text || kind_ == Kind::Data) return std::get<std::string>(storage_).size();
    return 0;
}

// Builds a new top-level container holding the same element Values, so nested arrays and
// dictionaries stay shared with the original.
Value Value::shallowCopy() const
{
    if (const ValueArray* a = arrayPtr()) {
        Value copy = array();
        *copy.arrayPtr() = *a;
        return copy;
    }
    if (const ValueDict* d = dictPtr()) {
        Value copy = dict();
        copy.dictPtr()->reserve(d->size());
        // Keys of the source are already unique, so entries skip the lookup that set would do.
        for (const auto& [key, value] : d->entries()) copy.dictPtr()->appendUnchecked(key, value);
        return copy;
    }
    return *this;
}

Value Value::deepCopy() const
{
    if (const ValueArray* a = arrayPtr()) {
        Value copy = array();
        copy.arrayPtr()->reserve(a->size());
        for (const auto& item : *a) copy.arrayPtr()->push_back(item.deepCopy());
        return copy;
    }
    if (const ValueDict* d = dictPtr()) {
        Value copy = dict();
        copy.dictPtr()->reserve(d->size());
        for (const auto& [key, value] : d->entries()) copy.dictPtr()->appendUnchecked(key, value.deepCopy());
        return copy;
    }
    return *this;
}

bool Value::sameObject(const Value& other) const
{
    // Two containers are the same object only when they share storage; equal contents in separate
    // containers do not count. Other kinds fall back to ==.
    if (kind_ == Kind::Array && other.kind_ == Kind::Array) return arrayPtr() == other.arrayPtr();
    if (kind_ == Kind::Dict && other.kind_ == Kind::Dict) return dictPtr() == other.dictPtr();
    return *this == other;
}

bool Value::operator==(const Value& other) const
{
    bool numeric = (kind_ == Kind::Int || kind_ == Kind::Double) && (other.kind_ == Kind::Int || other.kind_ == Kind::Double);
    if (numeric) {
        if (kind_ == Kind::Double && other.kind_ == Kind::Double)
            return std::get<double>(storage_) == std::get<double>(other.storage_);
        // Swaps sides so the code below only handles an integer on the left.
        if (kind_ == Kind::Double) return other == *this;
        // This one is an integer, signed or above the signed range.
        auto big = std::get_if<unsigned long long>(&storage_);
        if (other.kind_ == Kind::Double) {
            double d = std::get<double>(other.storage_);
            return big ? unsignedEqualsDouble(*big, d) : intEqualsDouble(std::get<long long>(storage_), d);
        }
        auto otherBig = std::get_if<unsigned long long>(&other.storage_);
        // An above-range unsigned integer equals only another one with the same value, never a
        // signed one.
        if (big || otherBig) return big && otherBig && *big == *otherBig;
        return std::get<long long>(storage_) == std::get<long long>(other.storage_);
    }
    if (kind_ != other.kind_) return false;
    switch (kind_) {
    case Kind::Absent:
    case Kind::Null: return true;
    case Kind::Bool: return std::get<bool>(storage_) == std::get<bool>(other.storage_);
    case Kind::Text:
    case Kind::Data: return std::get<std::string>(storage_) == std::get<std::string>(other.storage_);
    case Kind::Array: {
        const ValueArray& a = *arrayPtr();
        const ValueArray& b = *other.arrayPtr();
        // Element-wise vector comparison, which uses this operator for each pair.
        return &a == &b || a == b;
    }
    case Kind::Dict: {
        const ValueDict& a = *dictPtr();
        const ValueDict& b = *other.dictPtr();
        if (&a == &b) return true;
        // Equal size plus every key of a found in b with an equal value makes the dictionaries
        // equal, whatever their order.
        if (a.size() != b.size()) return false;
        for (const auto& [key, value] : a.entries()) {
            const Value* theirs = b.find(key);
            if (!theirs || !(*theirs == value)) return false;
        }
        return true;
    }
    default: return false;
    }
}

namespace {
// Dictionaries of up to this many entries are searched linearly; larger ones build a hash index
// from key to position.
constexpr size_t kIndexThreshold = 16;
}

const Value* ValueDict::find(std::string_view key) const
{
    if (entries_.size() <= kIndexThreshold) {
        for (const auto& entry : entries_)
            if (entry.first == key) return &entry.second;
        return nullptr;
    }
    // Built lazily on the first lookup past the threshold. appendUnchecked keeps it current and
    // remove drops it, since erasing shifts the positions after the removed entry.
    if (!index_) {
        index_ = std::make_unique<std::remove_reference_t<decltype(*index_)>>();
        index_->reserve(entries_.size());
        for (size_t i = 0; i < entries_.size(); ++i) index_->emplace(entries_[i].first, i);
    }
    auto it = index_->find(key);
    return it == index_->end() ? nullptr : &entries_[it->second].second;
}

void ValueDict::set(std::string_view key, Value value)
{
    // Storing absent means removing the key, so set never stores an absent value.
    if (value.isAbsent()) {
        remove(key);
        return;
    }
    if (const Value* existing = find(key)) {
        *const_cast<Value*>(existing) = std::move(value);
        return;
    }
    appendUnchecked(std::string(key), std::move(value));
}

void ValueDict::set(std::string&& key, Value value)
{
    if (value.isAbsent()) {
        remove(key);
        return;
    }
    if (const Value* existing = find(key)) {
        *const_cast<Value*>(existing) = std::move(value);
        return;
    }
    appendUnchecked(std::move(key), std::move(value));
}

void ValueDict::appendUnchecked(std::string key, Value value)
{
    // The index is updated only when it exists; otherwise the next large lookup builds it from
    // entries_.
    if (index_) index_->emplace(key, entries_.size());
    entries_.emplace_back(std::move(key), std::move(value));
}

void ValueDict::remove(std::string_view key)
{
    // A linear scan, whether or not an index exists.
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->first == key) {
            entries_.erase(it);
            index_.reset();
            return;
        }
    }
}

}  // namespace platform
