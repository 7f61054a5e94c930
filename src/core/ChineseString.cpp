#include "core/ChineseString.h"

#include "core/FirstLetterOfHanzi.h"
#include "platform/base/Log.h"
#include "platform/base/Utf16.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <algorithm>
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

bool isSpecialCharacter(char16_t unit)
{
    return std::find(std::begin(kSpecialCharacters), std::end(kSpecialCharacters), unit) != std::end(kSpecialCharacters);
}

// White space and line ends, trimmed from both ends of a name.
bool isWhiteSpaceOrLineEnd(char16_t unit)
{
    return (unit >= 0x0009 && unit <= 0x000D) || unit == 0x0020 || unit == 0x0085 || unit == 0x00A0
        || unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029
        || unit == 0x202F || unit == 0x205F || unit == 0x3000;
}

void removeSpecialCharacters(std::u16string& text)
{
    text.erase(std::remove_if(text.begin(), text.end(), isSpecialCharacter), text.end());
}

std::u16string cleanedName(std::string_view name)
{
    std::u16string text = utf8ToUtf16(name);
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isWhiteSpaceOrLineEnd(text[begin])) ++begin;
    while (end > begin && isWhiteSpaceOrLineEnd(text[end - 1])) --end;
    text = text.substr(begin, end - begin);
    removeSpecialCharacters(text);
    return text;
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
    int32_t length = u_strToUpper(upper, 8, &source, 1, "", &status);
    if (U_FAILURE(status) || length <= 0 || length > 8) {
        out += unit;
        return;
    }
    out.append(reinterpret_cast<const char16_t*>(upper), static_cast<size_t>(length));
}

// A letters-only name keys as itself, capitalised; any other is keyed unit by unit: a
// Chinese character by its first letter, anything else by itself, all in upper case.
std::u16string sortKey(const std::u16string& name)
{
    std::u16string key;
    if (name.empty()) return key;
    key.reserve(name.size());
    if (std::all_of(name.begin(), name.end(), isAsciiLetter)) {
        key += asciiUpper(name[0]);
        for (size_t i = 1; i < name.size(); ++i) key += asciiLower(name[i]);
        return key;
    }
    for (char16_t unit : name) {
        if (unit >= 0x4E00 && unit <= 0x9FA5) key += asciiUpper(static_cast<char16_t>(firstLetterOfHanzi(unit)));
        else appendUpperCase(key, unit);
    }
    return key;
}

// The first character of a key (both halves of a surrogate pair), as the section title.
std::string titleOf(const std::string& key)
{
    if (key.empty()) return ChineseString::kEmptyKeyTitle;
    size_t length = 1;
    while (length < key.size() && (static_cast<unsigned char>(key[length]) & 0xC0) == 0x80) ++length;
    return key.substr(0, length);
}

struct Section {
    std::string title;
    std::vector<ChineseString> entries;
};

// Titles and sections both come from here, so they always line up.
std::vector<Section> sectionsOf(const std::vector<ChineseString>& entries)
{
    std::vector<Section> sections;
    for (ChineseString& record : ChineseString::ReturnSortChineseArrar(entries)) {
        std::string title = titleOf(record.pinYin());
        if (sections.empty() || sections.back().title != title) sections.push_back({std::move(title), {}});
        sections.back().entries.push_back(std::move(record));
    }
    return sections;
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

}  // namespace

void ChineseString::setPinyinAllLetter(std::string_view displayName)
{
    pinyinAllLetter_ = pinyinAllLetter(displayName);
}

std::string ChineseString::pinyinAllLetter(std::string_view text)
{
    std::string latin = MandarinReader::shared().latinOf(text);
    latin.erase(std::remove(latin.begin(), latin.end(), ' '), latin.end());
    return latin;
}

std::string ChineseString::RemoveSpecialCharacter(std::string_view text)
{
    std::u16string units = utf8ToUtf16(text);
    if (std::none_of(units.begin(), units.end(), isSpecialCharacter)) return std::string(text);
    removeSpecialCharacters(units);
    return utf16ToUtf8(units);
}

std::vector<ChineseString> ChineseString::ReturnSortChineseArrar(const std::vector<ChineseString>& entries)
{
    struct Keyed {
        std::u16string key;
        ChineseString record;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(entries.size());
    for (const ChineseString& entry : entries) {
        std::u16string name = cleanedName(entry.hanzi());
        std::u16string key = sortKey(name);
        ChineseString record;
        record.setHanzi(utf16ToUtf8(name));
        record.setIdStr(entry.idStr());
        record.setPinYin(utf16ToUtf8(key));
        keyed.push_back({std::move(key), std::move(record)});
    }
    // Code-unit order of the UTF-16 keys (digits, then upper case, then lower case); equal
    // keys keep the order of the input.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });

    std::vector<ChineseString> sorted;
    sorted.reserve(keyed.size());
    for (Keyed& item : keyed) sorted.push_back(std::move(item.record));
    return sorted;
}

std::vector<std::string> ChineseString::IndexArray(const std::vector<ChineseString>& entries)
{
    std::vector<std::string> titles;
    for (Section& section : sectionsOf(entries)) titles.push_back(std::move(section.title));
    return titles;
}

std::vector<std::vector<ChineseString>> ChineseString::LetterSortArray(const std::vector<ChineseString>& entries)
{
    std::vector<std::vector<ChineseString>> result;
    for (Section& section : sectionsOf(entries)) result.push_back(std::move(section.entries));
    return result;
}
