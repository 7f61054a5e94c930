// Names from the server (schools, academies, students), one a line: cleaned, keyed by the first
// letters of their readings, sorted and put in lettered sections; and read whole into pinyin.
#include "core/ChineseString.h"
#include "core/FirstLetterOfHanzi.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<ChineseString> entries;
    // The bound includes text.size(), so empty input yields one empty entry, and a trailing
    // newline adds an empty last entry: "a\nb\n" gives "a", "b", "".
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        ChineseString entry;
        entry.setHanzi(std::string(text.substr(start, end - start)));
        // The id is the entry's index, as the screens number their rows.
        entry.setIdStr(std::to_string(entries.size()));
        entry.setPinyinAllLetter(entry.hanzi());
        entries.push_back(std::move(entry));
        start = end + 1;
    }
    for (const ChineseString& entry : entries) (void)entry.pinyinAllLetter();

    std::vector<ChineseString> sorted = ChineseString::ReturnSortChineseArrar(entries);
    std::vector<std::string> titles = ChineseString::IndexArray(entries);
    std::vector<std::vector<ChineseString>> sections = ChineseString::LetterSortArray(entries);
    // Sorting must keep every entry, and each index title must have exactly one section.
    if (sorted.size() != entries.size() || sections.size() != titles.size()) std::abort();
    size_t inSections = 0;
    for (const auto& section : sections) {
        if (section.empty()) std::abort();
        inSections += section.size();
    }
    // Every entry must land in exactly one non-empty section.
    if (inSections != entries.size()) std::abort();

    (void)ChineseString::RemoveSpecialCharacter(text);
    // Byte pairs are read as little-endian UTF-16 units, and an odd last byte is skipped; each
    // result must be '#' or a lowercase letter.
    for (size_t i = 0; i + 1 < size; i += 2) {
        char letter = firstLetterOfHanzi(static_cast<char16_t>(data[i] | data[i + 1] << 8));
        if (letter != '#' && (letter < 'a' || letter > 'z')) std::abort();
    }
    return 0;
}
