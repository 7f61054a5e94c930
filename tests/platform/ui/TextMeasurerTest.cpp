#include "platform/base/Utf16.h"
#include "platform/gfx/TextMeasurer.h"
#include "support/RepeatedText.h"

#include <string>
#include <thread>
#include <vector>

using platform::Font;
using platform::Size;
using platform::TextMeasurer;
using platform::TextMetrics;

namespace {

constexpr double kNoLimit = TextMeasurer::kNoLimit;

double oneLineHeight(const Font& font) { return TextMeasurer::textSize("中", font, {kNoLimit, kNoLimit}).height; }

}  // namespace

TEST(TextMeasurer, ChineseTextGrowsByWholeLinesAtAWidth)
{
    // Every ideograph is one em wide, so 20 of them fit in 263 points at 13 points.
    const Font font = Font::system(13);
    const double line = oneLineHeight(font);
    for (int count : {1, 19, 20, 21, 40, 41, 100}) {
        SCOPED_TRACE(count);
        auto metrics = TextMeasurer::measure(repeatedText("中", count), font, {263, kNoLimit});
        const int lines = (count + 19) / 20;
        EXPECT_EQ(metrics.lineCount, lines);
        EXPECT_DOUBLE_EQ(metrics.size.height, lines * line);
        EXPECT_LE(metrics.size.width, 263);
        EXPECT_DOUBLE_EQ(metrics.size.width, std::min(count, 20) * 13.0);
    }
}

TEST(TextMeasurer, ChineseTextWithPunctuationNeverExceedsTheWidth)
{
    const std::string text = repeatedText("今天的作业是第三章，请同学们按时完成。", 8);
    for (double width : {100.0, 180.0, 263.0, 286.0}) {
        SCOPED_TRACE(width);
        auto metrics = TextMeasurer::measure(text, Font::system(13), {width, kNoLimit});
        EXPECT_LE(metrics.size.width, width);
        EXPECT_GT(metrics.lineCount, 1);
        EXPECT_DOUBLE_EQ(metrics.size.height, metrics.lineCount * oneLineHeight(Font::system(13)));
        EXPECT_EQ(TextMeasurer::lineCount(text, Font::system(13), width), metrics.lineCount);
    }
}

TEST(TextMeasurer, LineBreaksStartNewLines)
{
    const Font font = Font::system(13);
    struct Case {
        std::string text;
        int lines;
    };
    for (const Case& c : std::vector<Case>{{"第一行", 1}, {"第一行\n第二行", 2}, {"a\n\nb", 3}, {"结尾\n", 2}}) {
        SCOPED_TRACE(c.text);
        auto metrics = TextMeasurer::measure(c.text, font, {263, kNoLimit});
        EXPECT_EQ(metrics.lineCount, c.lines);
        EXPECT_DOUBLE_EQ(metrics.size.height, c.lines * oneLineHeight(font));
    }
    // One line's width is that of its widest line, not of the whole text.
    EXPECT_DOUBLE_EQ(TextMeasurer::lineWidth("中中\n中中中", font), 39);
}

TEST(TextMeasurer, OneLineHasTheSameHeightWhateverItHolds)
{
    const Font font = Font::system(13);
    const double line = oneLineHeight(font);
    EXPECT_GT(line, 13);
    EXPECT_LT(line, 2 * 13);
    for (const char* text : {"W", "i", "Hello 世界", "2014-05-06 12:30", "，。"}) {
        SCOPED_TRACE(text);
        EXPECT_DOUBLE_EQ(TextMeasurer::textSize(text, font, {263, kNoLimit}).height, line);
    }
    EXPECT_DOUBLE_EQ(oneLineHeight(Font::system(26)), 2 * line);
}

TEST(TextMeasurer, WidthsFollowTheGlyphsAndTheWeight)
{
    EXPECT_GT(TextMeasurer::lineWidth("W", Font::system(16)), TextMeasurer::lineWidth("i", Font::system(16)));
    EXPECT_GT(TextMeasurer::lineWidth("Teacher 2", Font::boldSystem(14)),
              TextMeasurer::lineWidth("Teacher 2", Font::system(14)));
    EXPECT_DOUBLE_EQ(TextMeasurer::lineWidth("中", Font::system(16)), 16);
    EXPECT_DOUBLE_EQ(TextMeasurer::lineWidth("abc", Font::system(24)), 2 * TextMeasurer::lineWidth("abc", Font::system(12)));
}

TEST(TextMeasurer, EmptyTextHasNoSize)
{
    auto metrics = TextMeasurer::measure("", Font::system(13), {263, kNoLimit});
    EXPECT_EQ(metrics.size, (Size{0, 0}));
    EXPECT_EQ(metrics.lineCount, 0);
    EXPECT_EQ(TextMeasurer::lineWidth("", Font::boldSystem(13)), 0);
}

TEST(TextMeasurer, LatinTextWrapsAtWordsAndBreaksLongWords)
{
    const Font font = Font::system(13);
    const double hello = TextMeasurer::lineWidth("hello", font);
    auto words = TextMeasurer::measure("hello hello", font, {hello + 1, kNoLimit});
    EXPECT_EQ(words.lineCount, 2);
    EXPECT_LE(words.size.width, hello + 1);

    auto longWord = TextMeasurer::measure(repeatedText("abcdefghij", 6), font, {hello + 1, kNoLimit});
    EXPECT_GT(longWord.lineCount, 2);
    EXPECT_LE(longWord.size.width, hello + 1);
}

TEST(TextMeasurer, HeightAndLineLimitsKeepWholeLines)
{
    const Font font = Font::system(13);
    const double line = oneLineHeight(font);
    const std::string text = repeatedText("中", 100);  // 5 lines at 263
    struct Case {
        Size maxSize;
        int maxLines;
        int lines;
    };
    for (const Case& c : std::vector<Case>{{{263, 2.5 * line}, 0, 2},
                                           {{263, 2 * line}, 0, 2},
                                           {{263, 1}, 0, 1},  // the first line is always kept
                                           {{263, 0}, 0, 5},
                                           {{263, kNoLimit}, 3, 3},
                                           {{263, 2 * line}, 3, 2}}) {
        SCOPED_TRACE(c.maxSize.height);
        auto metrics = TextMeasurer::measure(text, font, c.maxSize, c.maxLines);
        EXPECT_EQ(metrics.lineCount, c.lines);
        EXPECT_DOUBLE_EQ(metrics.size.height, c.lines * line);
    }
}

TEST(TextMeasurer, NamedTypefaceFallsBackToTheSystemFace)
{
    EXPECT_TRUE(TextMeasurer::hasTypeface("DejaVu Sans"));
    EXPECT_TRUE(TextMeasurer::hasTypeface("dejavu sans"));
    EXPECT_FALSE(TextMeasurer::hasTypeface("方正兰亭纤黑_GBK"));
    EXPECT_FALSE(TextMeasurer::hasTypeface(""));

    const std::string text = "消息 Messages 12";
    const double system = TextMeasurer::lineWidth(text, Font::system(12));
    EXPECT_DOUBLE_EQ(TextMeasurer::lineWidth(text, Font::named("方正兰亭纤黑_GBK", 12)), system);
    EXPECT_DOUBLE_EQ(TextMeasurer::lineWidth(text, Font{"方正兰亭纤黑_GBK", 12, true, false}),
                     TextMeasurer::lineWidth(text, Font::boldSystem(12)));
    EXPECT_NE(TextMeasurer::lineWidth(text, Font::named("DejaVu Sans", 12)), system);
}

TEST(TextMeasurer, BrokenUtf8StillMeasures)
{
    const std::string cut = std::string("中文").substr(0, 4);  // the second character cut short
    auto metrics = TextMeasurer::measure(cut, Font::system(13), {263, kNoLimit});
    EXPECT_EQ(metrics.lineCount, 1);
    EXPECT_GT(metrics.size.width, 13);
}

TEST(TextMeasurer, ThreadsMeasureAlike)
{
    const std::string text = repeatedText("同学们好，今天我们学习 Unit 3。", 6);
    const Size expected = TextMeasurer::textSize(text, Font::system(14), {240, kNoLimit});
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                if (TextMeasurer::textSize(text, Font::system(14), {240, kNoLimit}) != expected)
                    ++mismatches[t];
                TextMeasurer::lineWidth("W" + std::to_string(i), Font::boldSystem(10 + t));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

// Long texts measured whole on several threads at once, each in a font and width of its own,
// measure as they do alone: the threads take turns at the font engine between stretches of
// lines, and each stretch is laid out in its own text's font and width.
TEST(TextMeasurer, LongTextsMeasuredOnThreadsTogetherMeasureAsAlone)
{
    struct Job {
        std::string text;
        Font font;
        double width;
        TextMetrics alone;
    };
    std::vector<Job> jobs;
    for (int t = 0; t < 4; ++t) {
        Job job{std::to_string(t) + repeatedText(t % 2 ? "同学们好，今天我们学习。" : "read unit three again ", 3000),
                t % 2 ? Font::boldSystem(12.0 + t) : Font::system(20.0 - t), 150.0 + 60 * t, {}};
        job.alone = TextMeasurer::measure(job.text, job.font, {job.width, kNoLimit});
        jobs.push_back(job);
    }
    for (int round = 0; round < 3; ++round) {
        TextMeasurer::clearCaches();
        std::vector<TextMetrics> together(jobs.size());
        std::vector<std::thread> threads;
        for (size_t t = 0; t < jobs.size(); ++t)
            threads.emplace_back([&, t] { together[t] = TextMeasurer::measure(jobs[t].text, jobs[t].font, {jobs[t].width, kNoLimit}); });
        for (auto& thread : threads)
            thread.join();
        for (size_t t = 0; t < jobs.size(); ++t) {
            EXPECT_EQ(together[t].size, jobs[t].alone.size) << t;
            EXPECT_EQ(together[t].lineCount, jobs[t].alone.lineCount) << t;
        }
    }
}

// A text taller than pango's measures reach (a couple of million points: a hundred thousand
// lines and more) is as tall as its lines.
TEST(TextMeasurer, ATextOfTwoHundredThousandLinesIsAsTallAsThem)
{
    const Font font = Font::system(13);
    const TextMetrics metrics = TextMeasurer::measure(std::string(200000, '\n'), font, {300, kNoLimit});
    EXPECT_EQ(metrics.lineCount, 200001);
    EXPECT_NEAR(metrics.size.height, 200001 * TextMeasurer::lineHeight(font), 1);
}

// Every character of the code space is measured without a layout of its own but the few whose
// layout alone is more than their glyphs (NUL, a tab, the line breaks), and each one whose width
// is not its glyph's advance (about ten thousand: marks, spaces, complex scripts) measures as it
// does laid out alone. A font of its own, so no earlier test has measured these characters.
TEST(TextMeasurer, EveryCharacterIsMeasuredWithoutALayoutOfItsOwnAndAsLaidOutAlone)
{
    const Font font = Font::system(15.5);
    std::vector<char32_t> shaped;
    const size_t laidOutBefore = TextMeasurer::charactersLaidOut();
    std::vector<double> widths;
    for (char32_t c = 0; c < 0x110000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const size_t before = TextMeasurer::charactersShaped();
        const double width = TextMeasurer::characterWidth(c, font);
        if (TextMeasurer::charactersShaped() == before) continue;
        shaped.push_back(c);
        widths.push_back(width);
    }
    EXPECT_LE(TextMeasurer::charactersLaidOut() - laidOutBefore, 6u);
    EXPECT_GT(shaped.size(), 5000u);
    for (size_t i = 0; i < shaped.size(); ++i)
        ASSERT_EQ(widths[i], TextMeasurer::glyphWidth(platform::toUtf8(shaped[i]), font)) << std::hex << "U+" << uint32_t(shaped[i]);
}

// A character's width read from the font's advances is the width the character laid out alone
// has, over every plane: letters, ideographs, symbols, characters no font has, and the kinds
// the advance alone would get wrong (marks on their dotted circle, spaces, format characters,
// characters the shaper decomposes or leaves out).
TEST(TextMeasurer, ACharactersWidthIsItsWidthLaidOutAlone)
{
    std::vector<char32_t> characters = {0x41, 0x56, 0xAD, 0x300, 0x20, 0x3000, 0x2007, 0x200A, 0x200D, 0x2065, 0x9, 0x7F,
                                        0xE33, 0xEB3, 0x1100, 0xAC00, 0xF6D1, 0xFFFD, 0x101FD, 0x1F600, 0x2F84D, 0xE0001,
                                        0xE0100, 0xF0000, 0x10FFFD};
    for (char32_t c = 0; c < 0x40000; c += 61)
        if (c < 0xD800 || c > 0xDFFF) characters.push_back(c);
    for (char32_t c = 0xE0000; c < 0xE0200; c += 7) characters.push_back(c);
    for (const Font& font : {Font::system(14), Font{"", 17, true, false}}) {
        for (char32_t c : characters) {
            std::string utf8;
            if (c < 0x80) utf8 = std::string(1, static_cast<char>(c));
            else if (c < 0x800) utf8 = {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
            else if (c < 0x10000)
                utf8 = {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
            else
                utf8 = {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
                        static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
            ASSERT_EQ(TextMeasurer::characterWidth(c, font), TextMeasurer::glyphWidth(utf8, font)) << std::hex << "U+" << uint32_t(c);
        }
    }
}
