#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One entry of a list of names the user picks from (a school, an academy, a student), and
// the cleaning, keying, sorting and sectioning of such lists by the first letters of the
// names' Mandarin readings, for lists shown in sections with a letter index at the side.
class ChineseString {
public:
    // The display name; in records the sorting operations return, the cleaned name.
    const std::string& hanzi() const { return hanzi_; }
    void setHanzi(std::string hanzi) { hanzi_ = std::move(hanzi); }
    // The sort key: one upper-case letter or character per UTF-16 unit of the cleaned name.
    const std::string& pinYin() const { return pinYin_; }
    void setPinYin(std::string pinYin) { pinYin_ = std::move(pinYin); }
    // The id of the thing named.
    const std::string& idStr() const { return idStr_; }
    void setIdStr(std::string idStr) { idStr_ = std::move(idStr); }
    // The full toneless reading of a name without spaces; the setter takes the display name.
    // The reading is made when it is first read, not when it is set: making it costs
    // microseconds a character, lists run to thousands of names, and opening a list reads
    // none of them.
    const std::string& pinyinAllLetter() const;
    void setPinyinAllLetter(std::string_view displayName);

    // New records of the entries, cleaned and keyed, in key order (UTF-16 code units, so
    // "ZS" before "Zhang"); only `hanzi` and `idStr` are carried over.
    static std::vector<ChineseString> ReturnSortChineseArrar(const std::vector<ChineseString>& entries);
    // The section titles: the distinct first characters of the keys, in key order.
    static std::vector<std::string> IndexArray(const std::vector<ChineseString>& entries);
    // The sections, one per title of IndexArray on the same entries, in the same order.
    static std::vector<std::vector<ChineseString>> LetterSortArray(const std::vector<ChineseString>& entries);
    // The text without the punctuation, symbols and spaces that names are cleaned of.
    static std::string RemoveSpecialCharacter(std::string_view text);
    // The text read from Mandarin into Latin letters, without tone marks and spaces
    // ("张三" gives "zhangsan").
    static std::string pinyinAllLetter(std::string_view text);
    // How many full readings have been made in this process, so that tests can tell that
    // opening a list makes none.
    static uint64_t readingsMade();

    // The title of the section of entries whose cleaned name is empty (and so has no key):
    // they make a section of their own, first, so that titles and sections stay in step.
    static constexpr const char* kEmptyKeyTitle = "#";

private:
    std::string hanzi_;
    std::string pinYin_;
    std::string idStr_;
    // The name the reading is made from, until it is read; then the reading.
    mutable std::string reading_;
    mutable bool readingMade_ = true;
};
