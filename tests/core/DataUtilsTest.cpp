/*
 * Tests DataUtils helpers against a controlled environment: the run loop's wall clock, the
 * Asia/Shanghai time zone, and a two-token emoji table. Relative times are measured from the
 * run-loop clock, and date reformatting accepts only exact, real dates. Message text is split into
 * plain runs and emoji tokens, which getContentSize then measures into 24-high lines. Further
 * tests cover image scaling to whole pixels, phone number checks, the search for a view's
 * controller, and the shared instance. SetUp saves the TZ variable and the shared table, and
 * TearDown puts both back.
 */
#include "core/DataUtils.h"

#include "core/EmojiTable.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>

using platform::Value;

namespace {

// 2016-03-01 08:05:00 in Shanghai (UTC+8).
constexpr double kMarch1At0805 = 1456790400 + 5 * 60;

// Flattens a Value array into its items' text so it can be compared with a vector.
std::vector<std::string> texts(const Value& array)
{
    std::vector<std::string> out;
    for (const Value& item : array.elements()) out.push_back(item.toText());
    return out;
}

}  // namespace

class DataUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old TZ is kept so TearDown can restore it, or unset it if it was absent.
        const char* tz = std::getenv("TZ");
        savedTz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
        setenv("TZ", "Asia/Shanghai", 1);
        // tzset makes the C time functions pick up the new zone.
        tzset();
        platform::RunLoop::main().reset(true);
        // The shared table is swapped for one holding only [smile] and [cry], and the original is
        // restored in TearDown.
        savedTable_ = EmojiTable::shared();
        EmojiTable::shared() = EmojiTable::fromText("face_1.png,[smile]\r\nface_2.png,[cry]");
    }

    void TearDown() override
    {
        EmojiTable::shared() = savedTable_;
        if (savedTz_)
            setenv("TZ", savedTz_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    static void setNow(double secondsSince1970) { platform::RunLoop::main().setWallTime(secondsSince1970); }
    static DataUtils& utils() { return *DataUtils::sharedInstance(); }

    void checkSplit(const std::string& text, const std::vector<std::string>& expected)
    {
        EXPECT_EQ(texts(utils().getMessageArray(text)), expected) << "text: " << text;
    }

    static Value emojis(int count)
    {
        Value array = Value::array();
        for (int i = 0; i < count; ++i) array.append(Value("[smile]"));
        return array;
    }

private:
    std::optional<std::string> savedTz_;
    EmojiTable savedTable_;
};

TEST_F(DataUtilsTest, RelativeTimesCountFromTheRunLoopClock)
{
    struct Case {
        const char* text;
        double nowMinusText;   // seconds
        const char* expected;
    };
    // The boundaries are that 59 s reads 刚刚 and 60 s reads 1分钟前, 3600 s reads 1小时前, and 29 h reads
    // 1天前. A time two hours ahead reads 2小时前, like one two hours behind. Unreadable text,
    // including an hour without its leading zero, reads 刚刚.
    const Case cases[] = {
        {"20160301 08:05", 0, "刚刚"},
        {"20160301 08:05", 59, "刚刚"},
        {"20160301 08:05", 60, "1分钟前"},
        {"20160301 08:05", 3599, "59分钟前"},
        {"20160301 08:05", 3600, "1小时前"},
        {"20160301 08:05", 86399, "23小时前"},
        {"20160301 08:05", 86400 + 5 * 3600, "1天前"},
        {"20160301 08:05", -2 * 3600, "2小时前"},
        {"20160301 08:05:59", 60, "1分钟前"},   // the seconds are not read
        {"garbage", 120, "刚刚"},
        {"20160301 8:05", 120, "刚刚"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + std::string(" at ") + std::to_string(c.nowMinusText));
        setNow(kMarch1At0805 + c.nowMinusText);
        EXPECT_EQ(DataUtils::getMessageTime(c.text), std::optional<std::string>(c.expected));
    }
    EXPECT_EQ(DataUtils::getMessageTime(""), std::nullopt);
}

TEST_F(DataUtilsTest, RelativeTimeFollowsTheClockAsItMoves)
{
    setNow(kMarch1At0805);
    EXPECT_EQ(DataUtils::getMessageTime("20160301 08:05"), "刚刚");
    // Advancing the run loop moves the wall time that getMessageTime reads.
    platform::RunLoop::main().advance(platform::seconds(3 * 60));
    EXPECT_EQ(DataUtils::getMessageTime("20160301 08:05"), "3分钟前");
}

TEST_F(DataUtilsTest, DateReformatting)
{
    // getChatTime needs the full "yyyyMMdd HH:mm:ss" and a real date and time, so Feb 30 and hour
    // 24 fail. getFormatTime needs exactly eight digits, and 20150229 fails because 2015 is not a
    // leap year.
    EXPECT_EQ(DataUtils::getChatTime("20160301 08:05:09"), "2016-03-01 08:05:09");
    EXPECT_EQ(DataUtils::getFormatTime("20160301"), "2016.03.01");
    EXPECT_EQ(DataUtils::getFormatTime("20160229"), "2016.02.29");
    for (const char* bad : {"", "garbage", "20160301 08:05", "20160301 08:05:09x", "20161301 08:05:09",
                            "20160230 08:05:09", "20160301 24:00:00"})
        EXPECT_EQ(DataUtils::getChatTime(bad), std::nullopt) << bad;
    for (const char* bad : {"", "2016031", "201603011", "20150229", "2016-03-01"})
        EXPECT_EQ(DataUtils::getFormatTime(bad), std::nullopt) << bad;
}

TEST_F(DataUtilsTest, EmojiSplitting)
{
    // Text before a '[' becomes its own run. A '[' that begins no token, with at least four units
    // from it, is cut off alone, as in "[xyz]". With fewer units, as in "[ab", the rest stays one
    // run.
    checkSplit("hi[smile]!", {"hi", "[smile]", "!"});
    checkSplit("a]b[smile]", {"a]b", "[smile]"});
    checkSplit("[xyz]", {"[", "xyz]"});
    checkSplit("ab[c", {"ab", "[c"});
    checkSplit("[ab", {"[ab"});
    checkSplit("", {});
    checkSplit("[smile][cry]x", {"[smile]", "[cry]", "x"});
    checkSplit("[[smile]", {"[", "[smile]"});
    checkSplit("好[smile]", {"好", "[smile]"});
    checkSplit("x[好好", {"x", "[好好"});   // fewer than four units after the text
}

TEST_F(DataUtilsTest, TokenThatBeginsAnotherGivesTheLongerWhateverTheLineOrder)
{
    // The same two tokens are loaded in both orders; "[ok]!]" must win over its prefix "[ok]"
    // either way.
    for (const char* table : {"a.png,[ok]\r\nb.png,[ok]!]", "b.png,[ok]!]\r\na.png,[ok]"}) {
        SCOPED_TRACE(table);
        EmojiTable::shared() = EmojiTable::fromText(table);
        checkSplit("[ok]!]x[ok]", {"[ok]!]", "x", "[ok]"});
    }
}

TEST_F(DataUtilsTest, CallersMayChangeTheArrayTheyGet)
{
    // The caller edits the returned array, and the next call must be unaffected.
    Value first = utils().getMessageArray("a[smile]");
    first.insert(0, Value("name:"));
    EXPECT_EQ(texts(utils().getMessageArray("a[smile]")), (std::vector<std::string>{"a", "[smile]"}));
    Value into = Value::array({"x"});
    // getMessageRange appends to the array it is given, keeping the "x" already there.
    utils().getMessageRange("[cry]", into);
    EXPECT_EQ(texts(into), (std::vector<std::string>{"x", "[cry]"}));
}

TEST_F(DataUtilsTest, HundredThousandBracketsSplitWithoutRunningOutOfStack)
{
    // A run of 100000 '[' gives 99998 runs: 99997 single "[" and then a final "[[[", since 99997 +
    // 3 = 100000.
    Value runs = utils().getMessageArray(std::string(100000, '['));
    ASSERT_EQ(runs.count(), 99998u);
    EXPECT_EQ(runs[0].toText(), "[");
    EXPECT_EQ(runs[99997].toText(), "[[[");
}

TEST_F(DataUtilsTest, EmojiTextHeight)
{
    // Lines are 24 high, and pictures are placed while x is at most 240 - 18 = 222. Thirteen
    // pictures fit because the 13th starts at 12 × 18 = 216, the 14th wraps, and 27 make 13 + 13 +
    // 1, which is three lines and 72.
    EXPECT_EQ(utils().getContentSize(Value::array(), 240), 24);
    EXPECT_EQ(utils().getContentSize(emojis(1), 240), 24);
    EXPECT_EQ(utils().getContentSize(emojis(13), 240), 24) << "the 13th starts at 216, not past 222";
    EXPECT_EQ(utils().getContentSize(emojis(14), 240), 48);
    EXPECT_EQ(utils().getContentSize(emojis(27), 240), 72);
}

TEST_F(DataUtilsTest, TextGlyphsAreMeasuredOneByOne)
{
    platform::Font font = platform::Font::system(16);
    double glyph = platform::TextMeasurer::textSize("一", font, {200, 36}).width;
    ASSERT_GT(glyph, 0);
    // Glyphs go on a line while x is at most width - 18.
    int perLine = static_cast<int>(std::floor((240 - 18) / glyph)) + 1;
    std::string line;
    for (int i = 0; i < perLine; ++i) line += "一";
    EXPECT_EQ(utils().getContentSize(Value::array({Value(line)}), 240), 24);
    EXPECT_EQ(utils().getContentSize(Value::array({Value(line + "一")}), 240), 48);
    // A bracketed run that is no token counts its characters, not one picture.
    double narrow = utils().getContentSize(Value::array({Value("[nope]")}), 30);
    EXPECT_GT(narrow, 24);
}

TEST_F(DataUtilsTest, ScaledPicturesAreResampledToWholePixels)
{
    // A 1280-wide picture of two halves: black and white.
    std::vector<uint8_t> rgb;
    // Pixels with x below 640 are black and the rest are white.
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 1280; ++x) rgb.insert(rgb.end(), 3, x < 640 ? 0 : 255);
    auto big = std::make_shared<const platform::PixelImage>(1280, 960, std::move(rgb));
    // At 0.5 the black-to-white edge must stay between output pixels 319 and 320.
    auto half = DataUtils::scaleImage(big, 640.0f / 1280);
    ASSERT_EQ(half->width(), 640);
    ASSERT_EQ(half->height(), 480);
    EXPECT_EQ(half->rgb().size(), 640u * 480 * 3);
    EXPECT_EQ(half->rgb()[3 * 319], 0);
    EXPECT_EQ(half->rgb()[3 * 320], 255);

    auto odd = std::make_shared<const platform::PixelImage>(641, 481, std::vector<uint8_t>(641 * 481 * 3, 7));
    // 481 × 640 / 641 is about 480.25, which comes out as a whole 480 rows; the uniform value 7
    // survives the resampling.
    auto scaled = DataUtils::scaleImage(odd, 640.0f / 641);
    EXPECT_EQ(scaled->width(), 640);
    EXPECT_EQ(scaled->height(), 480);
    EXPECT_EQ(scaled->rgb().back(), 7);
    EXPECT_EQ(DataUtils::scaleImage(nullptr, 0.5f), nullptr);
}

TEST_F(DataUtilsTest, PhoneNumbers)
{
    // Only 11 digits starting with 13, 15 or 18 pass here; 128 and 147 fail, as does any
    // surrounding whitespace.
    for (const char* good : {"13800138000", "15012345678", "18912345678", "13412345678"})
        EXPECT_TRUE(DataUtils::isValidPhone(good)) << good;
    for (const char* bad : {"12812345678", "1381234567", "138123456789", "", "1381234567a", "14712345678",
                            " 13800138000", "13800138000\n"})
        EXPECT_FALSE(DataUtils::isValidPhone(bad)) << bad;
}

TEST_F(DataUtilsTest, OwningControllerIsFoundFromTheSuperviews)
{
    // The search starts at the view's superview, so the controller's own root view gives null.
    auto controller = platform::make<platform::ViewController>();
    platform::View* root = controller->view();
    auto panel = platform::make<platform::View>();
    auto button = platform::make<platform::View>();
    root->addSubview(panel);
    panel->addSubview(button);
    EXPECT_EQ(DataUtils::viewController(button.get()), controller.get());
    EXPECT_EQ(DataUtils::viewController(panel.get()), controller.get());
    EXPECT_EQ(DataUtils::viewController(root), nullptr) << "the view itself is not looked at";
    EXPECT_EQ(DataUtils::viewController(platform::make<platform::View>().get()), nullptr);
}

TEST_F(DataUtilsTest, OneSharedInstanceOutsideClassAtFirst)
{
    // sharedInstance always returns the same object, and it carries no join id here.
    EXPECT_EQ(DataUtils::sharedInstance().get(), &utils());
    utils().setIsListen(true);
    EXPECT_TRUE(DataUtils::sharedInstance()->isListen());
    utils().setIsListen(false);
    EXPECT_FALSE(utils().getJoinId().has_value());
}
