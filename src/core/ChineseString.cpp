#include "core/ChineseString.h"

#include "core/FirstLetterOfHanzi.h"
#include "platform/base/Log.h"
#include "platform/base/Utf16.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

using platform::utf16ToUtf8;
using platform::utf8ToUtf16;

namespace {

// Punctuation, symbols and the space, which names are cleaned of before they are keyed.
constexpr char16_t kSpecialCharacters[] = {
    0x002C, 0x002E, 0xFF1F, 0x3001, 0x0020, 0x007E, 0xFFE5, 0x0023, 0x0026, 0x003C, 0x003E,
    0x300A, 0x300B, 0x0028, 0x0029, 0x005B, 0x005D, 0x007B, 0x007D, 0x3010, 0x3011, 0x005E,
    0x0040, 0x002F, 0xFFE1, 0x00A4, 0x007C, 0x00A7, 0x00A8, 0x300C, 0x300D, 0x300E, 0x300F,
    0xFFE0, 0xFFE2, 0xFFE3, 0x002A, 0xFF08, 0xFF09, 0x2014, 0x002B, 0x0024, 0x005F, 0x20AC,
};

// The ASCII ones as a table, since every unit of every name is checked.
constexpr std::array<bool, 128> kAsciiSpecial = [] {
    std::array<bool, 128> table {};
    for (char16_t unit : kSpecialCharacters)
        if (unit < 128) table[unit] = true;
    return table;
}();

bool isHanzi(char16_t unit)
{
    return unit >= 0x4E00 && unit <= 0x9FA5;
}

bool isSpecialCharacter(char16_t unit)
{
    if (unit < 128) return kAsciiSpecial[unit];
    if (isHanzi(unit)) return false;
    return std::find(std::begin(kSpecialCharacters), std::end(kSpecialCharacters), unit) != std::end(kSpecialCharacters);
}

// White space and line ends, trimmed from both ends of a name.
bool isWhiteSpaceOrLineEnd(char16_t unit)
{
    return (unit >= 0x0009 && unit <= 0x000D) || unit == 0x0020 || unit == 0x0085 || unit == 0x00A0
        || unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029
        || unit == 0x202F || unit == 0x205F || unit == 0x3000;
}

// Keeps the units from begin to end that are not special characters; true when that
// dropped anything.
bool keepUnspecial(std::u16string& text, size_t begin, size_t end)
{
    size_t kept = 0;
    for (size_t i = begin; i < end; ++i)
        if (!isSpecialCharacter(text[i])) text[kept++] = text[i];
    const bool changed = kept != text.size();
    text.resize(kept);
    return changed;
}

// The name trimmed of white space and line ends and without special characters, written
// into a buffer the caller reuses; true when that changed anything.
bool cleanName(std::string_view name, std::u16string& out)
{
    out.clear();
    platform::appendUtf8AsUtf16(out, name);
    size_t begin = 0;
    size_t end = out.size();
    while (begin < end && isWhiteSpaceOrLineEnd(out[begin])) ++begin;
    while (end > begin && isWhiteSpaceOrLineEnd(out[end - 1])) --end;
    return keepUnspecial(out, begin, end);
}

bool isAsciiLetter(char16_t unit)
{
    return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
}

char16_t asciiUpper(char16_t unit)
{
    return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - u'a' + u'A') : unit;
}

char16_t asciiLower(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

// One code unit in upper case, which may take more than one unit ("ß" gives "SS"); half a
// surrogate pair stays as it is, so characters beyond the first plane pass through whole.
void appendUpperCase(std::u16string& out, char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xD800 && unit <= 0xDFFF)) {
        out += asciiUpper(unit);
        return;
    }
    UChar upper[8];
    UErrorCode status = U_ZERO_ERROR;
    const UChar source = unit;
    const int32_t length = u_strToUpper(upper, 8, &source, 1, "", &status);
    if (U_FAILURE(status) || length <= 0 || length > 8) {
        out += unit;
        return;
    }
    out.append(reinterpret_cast<const char16_t*>(upper), static_cast<size_t>(length));
}

// A letters-only name keys as itself, capitalised; any other is keyed unit by unit: a
// Chinese character by its first letter, anything else by itself, all in upper case.
void appendSortKey(std::u16string& key, std::u16string_view name)
{
    if (name.empty()) return;
    if (std::all_of(name.begin(), name.end(), isAsciiLetter)) {
        key += asciiUpper(name[0]);
        for (size_t i = 1; i < name.size(); ++i) key += asciiLower(name[i]);
        return;
    }
    for (char16_t unit : name) {
        if (isHanzi(unit)) key += asciiUpper(static_cast<char16_t>(firstLetterOfHanzi(unit)));
        else appendUpperCase(key, unit);
    }
}

// The first character of a key (both halves of a surrogate pair), as the section title.
std::string_view titleOf(std::string_view key)
{
    if (key.empty()) return ChineseString::kEmptyKeyTitle;
    size_t length = 1;
    while (length < key.size() && (static_cast<unsigned char>(key[length]) & 0xC0) == 0x80) ++length;
    return key.substr(0, length);
}

// The first four units of a key as one number, a short key padded with zeros: keys whose
// heads differ are in the order of their heads.
uint64_t keyHead(std::u16string_view key)
{
    uint64_t head = 0;
    for (size_t i = 0; i < 4; ++i) head = (head << 16) | (i < key.size() ? key[i] : 0);
    return head;
}

struct SectionStart {
    std::string_view title;   // into the key of the section's first record
    size_t first;
};

// Where each section begins among the sorted records: a record whose key begins with
// another character than the one before it opens one. Titles and sections both come from
// here, so they always line up.
std::vector<SectionStart> sectionStarts(const std::vector<ChineseString>& sorted)
{
    std::vector<SectionStart> starts;
    for (size_t i = 0; i < sorted.size(); ++i) {
        std::string_view title = titleOf(sorted[i].pinYin());
        if (starts.empty() || starts.back().title != title) starts.push_back({title, i});
    }
    return starts;
}

// ICU's transliterator is costly to make and not to be used from two threads at once.
class MandarinReader {
public:
    static MandarinReader& shared()
    {
        static MandarinReader reader;
        return reader;
    }

    std::string latinOf(std::string_view text)
    {
        icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (transliterator_) transliterator_->transliterate(unicode);
        }
        std::string out;
        unicode.toUTF8String(out);
        return out;
    }

private:
    MandarinReader()
    {
        UErrorCode status = U_ZERO_ERROR;
        transliterator_.reset(icu::Transliterator::createInstance(
            "Han-Latin; NFD; [:Nonspacing Mark:] Remove; NFC", UTRANS_FORWARD, status));
        if (U_FAILURE(status)) {
            platform::debugLog("ChineseString: no Mandarin transliteration (%s)\n", u_errorName(status));
            transliterator_.reset();
        }
    }

    std::mutex mutex_;
    std::unique_ptr<icu::Transliterator> transliterator_;
};

std::atomic<uint64_t> readingCount {0};

}  // namespace

void ChineseString::setPinyinAllLetter(std::string_view displayName)
{
    reading_.assign(displayName);
    readingMade_ = false;
}

const std::string& ChineseString::pinyinAllLetter() const
{
    if (!readingMade_) {
        reading_ = pinyinAllLetter(reading_);
        readingMade_ = true;
    }
    return reading_;
}

uint64_t ChineseString::readingsMade() { return readingCount.load(); }

std::string ChineseString::pinyinAllLetter(std::string_view text)
{
    ++readingCount;
    std::string latin = MandarinReader::shared().latinOf(text);
    latin.erase(std::remove(latin.begin(), latin.end(), ' '), latin.end());
    return latin;
}

std::string ChineseString::RemoveSpecialCharacter(std::string_view text)
{
    std::u16string units = utf8ToUtf16(text);
    if (!keepUnspecial(units, 0, units.size())) return std::string(text);
    return utf16ToUtf8(units);
}

std::vector<ChineseString> ChineseString::ReturnSortChineseArrar(const std::vector<ChineseString>& entries)
{
    // Lists run to thousands of names: cleaned names and keys share two buffers, the sort
    // moves indices, and each record is made once, in its place in the result.
    struct Span {
        size_t start = 0;
        size_t length = 0;
        bool cleaned = false;
    };
    const size_t count = entries.size();
    std::u16string nameText;
    std::u16string keyText;
    std::vector<Span> names(count);
    std::vector<Span> keys(count);
    std::u16string name;
    for (size_t i = 0; i < count; ++i) {
        names[i].cleaned = cleanName(entries[i].hanzi_, name);
        if (names[i].cleaned) {
            names[i].start = nameText.size();
            names[i].length = name.size();
            nameText += name;
        }
        keys[i].start = keyText.size();
        appendSortKey(keyText, name);
        keys[i].length = keyText.size() - keys[i].start;
    }

    // Code-unit order of the UTF-16 keys (digits, then upper case, then lower case); equal
    // keys keep the order of the input. Most keys differ in their first four units, which
    // are compared as one number.
    const std::u16string_view allKeys = keyText;
    const auto keyOf = [&allKeys, &keys](size_t i) { return allKeys.substr(keys[i].start, keys[i].length); };
    struct Item {
        uint64_t head;
        size_t index;
    };
    std::vector<Item> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = {keyHead(keyOf(i)), i};
    std::sort(order.begin(), order.end(), [&keyOf](const Item& a, const Item& b) {
        if (a.head != b.head) return a.head < b.head;
        const int difference = keyOf(a.index).compare(keyOf(b.index));
        return difference != 0 ? difference < 0 : a.index < b.index;
    });

    const std::u16string_view allNames = nameText;
    std::vector<ChineseString> sorted(count);
    for (size_t k = 0; k < count; ++k) {
        const size_t i = order[k].index;
        ChineseString& record = sorted[k];
        if (names[i].cleaned) platform::appendUtf16AsUtf8(record.hanzi_, allNames.substr(names[i].start, names[i].length));
        else record.hanzi_ = entries[i].hanzi_;
        platform::appendUtf16AsUtf8(record.pinYin_, keyOf(i));
        record.idStr_ = entries[i].idStr_;
    }
    return sorted;
}

std::vector<std::string> ChineseString::IndexArray(const std::vector<ChineseString>& entries)
{
    const std::vector<ChineseString> sorted = ReturnSortChineseArrar(entries);
    std::vector<std::string> titles;
    for (const SectionStart& start : sectionStarts(sorted)) titles.emplace_back(start.title);
    return titles;
}

std::vector<std::vector<ChineseString>> ChineseString::LetterSortArray(const std::vector<ChineseString>& entries)
{
    std::vector<ChineseString> sorted = ReturnSortChineseArrar(entries);
    const std::vector<SectionStart> starts = sectionStarts(sorted);
    std::vector<std::vector<ChineseString>> sections;
    sections.reserve(starts.size());
    for (size_t k = 0; k < starts.size(); ++k) {
        auto first = sorted.begin() + static_cast<std::ptrdiff_t>(starts[k].first);
        auto last = k + 1 < starts.size() ? sorted.begin() + static_cast<std::ptrdiff_t>(starts[k + 1].first) : sorted.end();
        sections.emplace_back(std::make_move_iterator(first), std::make_move_iterator(last));
    }
    return sections;
}
