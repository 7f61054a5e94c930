/*
 * Tests the ChineseString name records and the first-letter lookup they rely on. Helpers build
 * records holding only a name and an id, where the id is the record's input position.
 * checkedSections pairs the titles from IndexArray with the sections from LetterSortArray and
 * checks that every key in a section begins with that section's title. The tests cover the letter
 * table over U+4E00 to U+9FA5, how names are cleaned and keyed, sorting by UTF-16 units with ties
 * kept in input order, and sectioning. They also cover special-character removal, full readings,
 * and the readingsMade counter that shows when a full reading is really computed.
 */
#include "core/ChineseString.h"
#include "core/FirstLetterOfHanzi.h"
#include "platform/base/Utf16.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Sets only the name and the id, so every other field starts at its default; the id is empty
// unless given.
ChineseString entry(const std::string& name, const std::string& id = "")
{
    ChineseString e;
    e.setHanzi(name);
    e.setIdStr(id);
    return e;
}

std::vector<ChineseString> entries(const std::vector<std::string>& names)
{
    std::vector<ChineseString> list;
    // Each id is the name's position as decimal text, for example the third name gets "2", so
    // later checks can tell input order from the ids.
    for (size_t i = 0; i < names.size(); ++i) list.push_back(entry(names[i], std::to_string(i)));
    return list;
}

// Formats a code unit for failure messages, so 0x4E2D gives "U+4E2D"; the longest result, "U+FFFF"
// with its terminator, needs 7 of the 16 bytes.
std::string unitName(char16_t unit)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(unit));
    return text;
}

std::vector<std::string> keysOf(const std::vector<ChineseString>& records)
{
    std::vector<std::string> keys;
    for (const auto& r : records) keys.push_back(r.pinYin());
    return keys;
}

// The sections as their keys, and each title checked against the keys of its section.
std::vector<std::vector<std::string>> checkedSections(const std::vector<ChineseString>& input)
{
    // Titles and sections come from two separate calls on the same input, so this helper is what
    // ties them together.
    const auto titles = ChineseString::IndexArray(input);
    const auto sections = ChineseString::LetterSortArray(input);
    // The loop below stops at the shorter list, so a count mismatch fails here instead of reading
    // past either list.
    EXPECT_EQ(titles.size(), sections.size());
    std::vector<std::vector<std::string>> keys;
    for (size_t k = 0; k < sections.size() && k < titles.size(); ++k) {
        // An empty section would have a title with nothing under it.
        EXPECT_FALSE(sections[k].empty());
        for (const auto& record : sections[k]) {
            const std::string& key = record.pinYin();
            // An empty key must sit under kEmptyKeyTitle; any other key must begin with its title,
            // so "ZS" under "Z" passes because rfind at position 0 returns 0.
            if (key.empty()) EXPECT_EQ(titles[k], ChineseString::kEmptyKeyTitle);
            else EXPECT_EQ(key.rfind(titles[k], 0), 0u) << key << " under " << titles[k];
        }
        keys.push_back(keysOf(sections[k]));
    }
    return keys;
}

}  // namespace

// Checks known characters against their letters, and checks that code units just outside U+4E00 to
// U+9FA5, ASCII, and both ends of the plane all give '#'.
TEST(FirstLetterOfHanzi, TellingRows)
{
    struct Case {
        char16_t unit;
        char letter;
    };
    const Case cases[] = {
        {0x4E00, 'y'}, {0x9FA5, 'y'}, {0x4E2D, 'z'}, {0x5F20, 'z'}, {0x674E, 'l'}, {0x957F, 'z'},
        {0x66FE, 'c'}, {0x67E5, 'c'}, {0x4E09, 's'}, {0x5317, 'b'},
        // Outside the table: its neighbours, ASCII and the ends of the plane.
        {0x9FA6, '#'}, {0x4DFF, '#'}, {u'A', '#'}, {u'z', '#'}, {u'3', '#'}, {0x0000, '#'}, {0xFFFF, '#'},
    };
    for (const auto& c : cases) EXPECT_EQ(firstLetterOfHanzi(c.unit), c.letter) << unitName(c.unit);
}

// Walks every code unit in U+4E00 to U+9FA5. Each one must give '#' only if it is one of the two
// unread characters, and must otherwise give a lower-case letter that can start a Mandarin
// syllable.
TEST(FirstLetterOfHanzi, EveryEntryBeginsAReading)
{
    // ICU has no Mandarin reading for these two Japanese-made characters, and neither do we.
    const std::set<char16_t> unread = {0x685B, 0x70EA};
    std::set<char> letters;
    for (char32_t c = 0x4E00; c <= 0x9FA5; ++c) {
        const auto unit = static_cast<char16_t>(c);
        const char letter = firstLetterOfHanzi(unit);
        if (letter == '#') {
            EXPECT_TRUE(unread.count(unit)) << unitName(unit);
            continue;
        }
        EXPECT_TRUE(letter >= 'a' && letter <= 'z' && letter != 'i' && letter != 'u' && letter != 'v')
            << unitName(unit) << " gives " << static_cast<int>(letter);
        letters.insert(letter);
    }
    // 26 letters minus i, u and v leaves 23, so every other letter must begin at least one
    // character's reading.
    EXPECT_EQ(letters.size(), 23u);
}

// Each name is sorted on its own to expose the cleaned name and the key that
// ReturnSortChineseArrar gives it. Whitespace and bracket marks are dropped, while "·" and
// non-Chinese letters stay. The key puts Chinese characters as upper-case first letters, as in
// "北京大学本部" giving "BJDXBB". Latin text has its own casing, so "ALICE" gives "Alice" but "中文abc"
// gives "ZWABC".
TEST(ChineseString, CleansAndKeysNames)
{
    struct Case {
        const char* name;
        const char* cleaned;
        const char* key;
    };
    const Case cases[] = {
        {"张三", "张三", "ZS"},
        {"李四", "李四", "LS"},
        {"Tom", "Tom", "Tom"},
        {"tom lee", "tomlee", "Tomlee"},
        {"ALICE", "ALICE", "Alice"},
        {"北京大学(本部)", "北京大学本部", "BJDXBB"},
        {"3中", "3中", "3Z"},
        {"A中", "A中", "AZ"},
        {"中文abc", "中文abc", "ZWABC"},
        {" \t王五\r\n", "王五", "WW"},
        {"\u3000《长城》\u3000", "长城", "ZC"},
        {"曾·查", "曾·查", "C·C"},
        {"【一中】#1", "一中1", "YZ1"},
        {"é中", "é中", "ÉZ"},
        {"Straße", "Straße", "STRASSE"},
        {"😀中", "😀中", "😀Z"},
        {"", "", ""},
        {"( )", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The id "7" must come through unchanged, showing that sorting keeps each record's id with
        // its name.
        const auto sorted = ChineseString::ReturnSortChineseArrar({entry(c.name, "7")});
        ASSERT_EQ(sorted.size(), 1u);
        EXPECT_EQ(sorted[0].hanzi(), c.cleaned);
        EXPECT_EQ(sorted[0].pinYin(), c.key);
        EXPECT_EQ(sorted[0].idStr(), "7");
    }
}

// Keys compare by code unit, so digits come before capitals and capitals before lower case:
// "Tomlee" < "ZS" < "Zhang" because 'S' is 0x53 and 'h' is 0x68. "A" from 阿 precedes "AZ" as its
// prefix.
TEST(ChineseString, SortsByCodeUnitsOfTheKeys)
{
    const auto sorted = ChineseString::ReturnSortChineseArrar(entries(
        {"Zhang", "张三", "李四", "3中", "tom lee", "A中", "阿", "北京大学(分部)", "北京大学本部", "北京大学"}));
    EXPECT_EQ(keysOf(sorted), (std::vector<std::string>{"3Z", "A", "AZ", "BJDX", "BJDXBB", "BJDXFB", "LS", "Tomlee", "ZS", "Zhang"}));
    std::vector<std::string> ids;
    for (const auto& r : sorted) ids.push_back(r.idStr());
    // Reads ids back through the order: "3中" was input 3, so it comes first, and "Zhang" was input
    // 0, so it comes last.
    EXPECT_EQ(ids, (std::vector<std::string>{"3", "6", "5", "9", "8", "7", "2", "4", "1", "0"}));
}

TEST(ChineseString, SortedRandomNamesAreInUtf16OrderAndStable)
{
    // Pieces that make long shared prefixes, ties, and units from every part of the plane.
    const char* const pieces[] = {"张", "章", "三", "A", "a", "Z", "h", "3", "😀", "＃", "é", "\u0001", "北京", "(本部)"};
    // A fixed seed makes the 2000 names the same on every run.
    std::mt19937 random(7);
    std::vector<std::string> names;
    for (int i = 0; i < 2000; ++i) {
        std::string name;
        // From zero to six pieces, so some names are empty and many share long prefixes or are
        // equal.
        for (unsigned n = random() % 7; n > 0; --n) name += pieces[random() % std::size(pieces)];
        names.push_back(name);
    }
    const auto sorted = ChineseString::ReturnSortChineseArrar(entries(names));
    ASSERT_EQ(sorted.size(), names.size());
    std::set<std::string> ids;
    for (size_t i = 0; i < sorted.size(); ++i) {
        ids.insert(sorted[i].idStr());
        if (i == 0) continue;
        // Compared as UTF-16, an emoji's lead surrogate (0xD83D) comes before "＃" (U+FF03),
        // although in UTF-8 bytes the order is the other way round.
        const std::u16string before = platform::utf8ToUtf16(sorted[i - 1].pinYin());
        const std::u16string key = platform::utf8ToUtf16(sorted[i].pinYin());
        ASSERT_LE(before, key) << i;
        if (before == key) {
            // Equal keys must keep ascending ids, which means the sort is stable with respect to
            // input order.
            ASSERT_LT(std::stoi(sorted[i - 1].idStr()), std::stoi(sorted[i].idStr())) << i;
        }
    }
    // All 2000 ids are distinct afterwards, so no record was dropped or duplicated.
    EXPECT_EQ(ids.size(), names.size());
}

TEST(ChineseString, CutsSortedNamesIntoSectionsUnderTheirTitles)
{
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> titles;
        std::vector<std::vector<std::string>> sections;
    };
    const Case cases[] = {
        {{}, {}, {}},
        {{"张三", "Zhang", "3中", "李四", "Tom", "周"},
         {"3", "L", "T", "Z"},
         {{"3Z"}, {"LS"}, {"Tom"}, {"Z", "ZS", "Zhang"}}},
        // Names that clean to nothing have no key: they make one section of their own, first.
        {{"张三", "", "()", "  "}, {"#", "Z"}, {{"", "", ""}, {"ZS"}}},
        // UTF-16 order puts a character beyond the first plane before U+E000 to U+FFFF.
        {{"＃号", "😀中", "中"}, {"Z", "😀", "＃"}, {{"Z"}, {"😀Z"}, {"＃H"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.names));
        // Titles are checked directly, and sections through checkedSections, which also checks
        // every key against its title.
        EXPECT_EQ(ChineseString::IndexArray(entries(c.names)), c.titles);
        EXPECT_EQ(checkedSections(entries(c.names)), c.sections);
    }
}

// LetterSortArray builds new records from the cleaned name and the id only. The preset key "XX"
// and the full reading are not carried over, and the input vector is left unchanged.
TEST(ChineseString, MakesNewRecordsCarryingOnlyNameAndId)
{
    // The spaces inside " 张 三 " are removed too, so this record cleans to the same name as the
    // second one.
    ChineseString original = entry(" 张 三 ", "42");
    original.setPinYin("XX");
    original.setPinyinAllLetter("张三");
    const std::vector<ChineseString> input = {original, entry("张三", "43")};

    const auto sections = ChineseString::LetterSortArray(input);
    ASSERT_EQ(sections.size(), 1u);
    ASSERT_EQ(sections[0].size(), 2u);
    // Both clean to the same name and keep their own ids, in input order.
    EXPECT_EQ(sections[0][0].hanzi(), "张三");
    EXPECT_EQ(sections[0][0].idStr(), "42");
    EXPECT_EQ(sections[0][0].pinYin(), "ZS");
    EXPECT_EQ(sections[0][0].pinyinAllLetter(), "");
    EXPECT_EQ(sections[0][1].idStr(), "43");
    // The caller's entries are left as they were.
    EXPECT_EQ(input[0].hanzi(), " 张 三 ");
    EXPECT_EQ(input[0].pinYin(), "XX");
}

// Listed marks, including full-width ones such as "（）" and "【】", are removed. "-" and "!" stay, as
// "No-special_chars!" shows, while "_" goes.
TEST(ChineseString, RemovesSpecialCharacters)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"北京大学(本部)", "北京大学本部"},
        {",.？、 ~￥#&<>《》()[]{}【】^@/￡¤|§¨「」『』￠￢￣~@#&*（）——+|《》$_€", ""},
        {"a,,b..c", "abc"},
        {"No-special_chars!", "No-specialchars!"},
        {"没有特殊字符", "没有特殊字符"},
        {"", ""},
        // Malformed text with nothing to remove comes back byte for byte.
        {"\xff张三", "\xff张三"},
    };
    for (const auto& c : cases) EXPECT_EQ(ChineseString::RemoveSpecialCharacter(c.text), c.expected) << c.text;
}

// The static reading is lower case with no tones or spaces, and it keeps non-Chinese text, so "Tom
// 李" gives "Tomli".
TEST(ChineseString, FullReadingWithoutTonesOrSpaces)
{
    struct Case {
        const char* text;
        const char* reading;
    };
    const Case cases[] = {
        {"张三", "zhangsan"},
        {"北京大学", "beijingdaxue"},
        {"Tom 李", "Tomli"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ChineseString::pinyinAllLetter(c.text), c.reading) << c.text;

    ChineseString e = entry("张三");
    // The setter takes a name and the getter returns that name's reading, not the text that was
    // stored.
    e.setPinyinAllLetter(e.hanzi());
    EXPECT_EQ(e.pinyinAllLetter(), "zhangsan");
}

// Opening a list sorts and sections its entries; none of that may pay for a reading.
TEST(ChineseString, MakesAFullReadingWhenFirstReadAndOnlyOnce)
{
    // Only differences in the process-wide counter are checked, because other tests may already
    // have made readings.
    const uint64_t before = ChineseString::readingsMade();
    std::vector<ChineseString> entries = {entry("北京大学", "1"), entry("张三", "2"), entry("Tom 李", "3")};
    for (ChineseString& e : entries) e.setPinyinAllLetter(e.hanzi());
    // Copied while each reading is still pending, so that the copies' first reads can be checked
    // separately.
    const std::vector<ChineseString> copies = entries;
    const auto sections = ChineseString::LetterSortArray(entries);
    EXPECT_EQ(ChineseString::IndexArray(entries).size(), sections.size());
    // Sectioned records carry no full reading, so sectioning needs none.
    EXPECT_EQ(sections.front().front().pinyinAllLetter(), "");
    // Setting names, copying, sorting and sectioning made no reading at all.
    EXPECT_EQ(ChineseString::readingsMade(), before);

    EXPECT_EQ(entries[1].pinyinAllLetter(), "zhangsan");
    EXPECT_EQ(entries[1].pinyinAllLetter(), "zhangsan");
    // The second read reuses the first, so two reads count once.
    EXPECT_EQ(ChineseString::readingsMade(), before + 1);
    // A copy made before the read reads the same; a new name replaces the reading.
    EXPECT_EQ(copies[1].pinyinAllLetter(), "zhangsan");
    entries[1].setPinyinAllLetter("李四");
    EXPECT_EQ(entries[1].pinyinAllLetter(), "lisi");
    // Three readings in all: the first read of entries[1], the copy's own first read, and the read
    // after the new name, which gives 1 + 1 + 1.
    EXPECT_EQ(ChineseString::readingsMade(), before + 3);
}
