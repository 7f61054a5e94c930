/*
 * Checks how a day's schedule view draws a list of lesson records for a given role and a fixed
 * clock, and how a lesson record reads its clock texts and its begin moment. Each table case goes
 * through draw, which sets the role and clock and then loads the view. check then compares the
 * numbered rail, the green highlight, each block's frame, controls and check-in mark, and the
 * scroll height with the case. Further tests feed absent, empty and malformed lists. A last test
 * uses megabyte texts, whose layout work and pixels must match those of short texts cut at the
 * same place.
 */
#include "support/ScreenHarness.h"
#include "timetable/TimetableTestSupport.h"

#include "core/LoginStore.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SignalScrollView.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/render/Snapshot.h"
#include "platform/render/ViewRenderer.h"
#include "support/RepeatedText.h"
#include "timetable/CourseSchedRecord.h"
#include "timetable/ScheduleView.h"

#include <cstdio>
#include <memory>
#include <set>

using namespace platform;
using namespace timetable_test;

namespace {

struct Block {
    double y;
    double height;
};

// One table row: the list, role and clock that go in, and what must come out. blocks, rollCall and
// marks are indexed like the list, and highlighted holds zero-based rail rows.
struct LessonCase {
    const char* what;
    Value lessons;
    bool teacher;
    const char* clock;
    size_t railRows;
    // Periods take 60 points each from the top. A block of periods b to e sits at (b − 1) × 60 and
    // is (e − b + 1) × 60 tall, so periods 3 to 4 give y 120 and height 120, and 17 to 22 give 960
    // and 360.
    std::vector<Block> blocks;
    std::set<size_t> highlighted;
    // Per block: whether "点名" shows, and the check-in mark ("" for none).
    std::vector<bool> rollCall;
    std::vector<std::string> marks;
    // In every case this equals the bottom of the last record's block, whatever the rail length:
    // 120 + 120 = 240 for periods 3 to 4, and 0 + 120 = 120 when an early lesson comes last.
    double contentHeight;
};

Value list(std::initializer_list<Value> lessons) { return Value::array(lessons); }

class ScheduleViewTest : public ScreenHarness {
protected:
    // The role and clock are set before the view is made and loaded, so the drawing reflects them.
    // The 320-point width leaves 285 for blocks beside the 35-point rail.
    std::shared_ptr<ScheduleView> draw(const LessonCase& c)
    {
        LoginStore::setTeacher(c.teacher);
        setClock(c.clock);
        auto day = make<ScheduleView>(Rect{0, 0, 320, 400});
        day->setArrayCourse(c.lessons);
        day->loadContent();
        return day;
    }

    static bool hasText(const View& block, const std::string& text)
    {
        for (const auto& v : block.subviews())
            if (auto* l = dynamic_cast<Label*>(v.get()); l && l->text() == text) return true;
        return false;
    }

    // The check-in mark is the image at frame 5,5,13,17 inside the block. "?" means that image
    // view holds no image, and "" means the block has no such view.
    static std::string markOf(const View& block)
    {
        for (const auto& v : block.subviews())
            if (auto* image = dynamic_cast<ImageView*>(v.get()); image && v->frame() == Rect{5, 5, 13, 17})
                return image->image() ? image->image()->name() : "?";
        return "";
    }

    void check(const LessonCase& c)
    {
        SCOPED_TRACE(c.what);
        auto day = draw(c);
        const auto& rail = day->lbLeft();
        ASSERT_EQ(rail.size(), c.railRows);
        std::set<size_t> lit;
        for (size_t i = 0; i < rail.size(); ++i) {
            char expected[24];
            // Rail labels are two-digit and one-based, so row 0 reads "01".
            std::snprintf(expected, sizeof expected, "%02zu", i + 1);
            EXPECT_EQ(rail[i]->text(), expected);
            EXPECT_EQ(rail[i]->frame(), (Rect{0, 60.0 * static_cast<double>(i), 35, 60}));
            // Each row is either the green highlight or the grey 186 default; any other colour
            // fails.
            if (rail[i]->backgroundColor() == colorFromHex(0x4CAF3F))
                lit.insert(i);
            else
                EXPECT_EQ(rail[i]->backgroundColor(), Color::rgb(186, 186, 186));
        }
        EXPECT_EQ(lit, c.highlighted);

        auto blocks = blocksOf(*day);
        ASSERT_EQ(blocks.size(), c.blocks.size());
        for (size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(blocks[i]->frame(), (Rect{35, c.blocks[i].y, 285, c.blocks[i].height})) << "block " << i;
            // Each block carries the very record it was drawn from, in list order, so block i
            // pairs with lessons[i].
            EXPECT_TRUE(blocks[i]->signalObject().sameObject(c.lessons[i]));
            EXPECT_TRUE(hasText(*blocks[i], "写预习"));
            EXPECT_NE(controlOf(*blocks[i], ScheduleView::WRITE()), nullptr);
            EXPECT_EQ(hasText(*blocks[i], "点名"), c.rollCall[i]) << "block " << i;
            EXPECT_EQ(controlOf(*blocks[i], ScheduleView::CHECKIN()) != nullptr, c.rollCall[i]) << "block " << i;
            EXPECT_EQ(markOf(*blocks[i]), c.marks[i]) << "block " << i;
            EXPECT_NE(controlOf(*blocks[i], ScheduleView::LOCATION()), nullptr);
        }
        EXPECT_EQ(day->myScrollView()->contentSize().height, c.contentHeight);
    }

    // Held for the whole fixture, so every teachTime and clock text is read in the fixed zone, and
    // the earlier TZ comes back afterwards.
    FixedZone zone_;
};

TEST_F(ScheduleViewTest, DrawsTheRailBlocksButtonsAndHighlightForTheListRoleAndClock)
{
    Value third = lesson("高等数学", 3, 4, "10:00", "11:35");
    // For a teacher, roll call shows once the lesson's begin moment has passed, even after its end
    // or on another day; for a student it never shows. The highlight needs the clock between begin
    // and end inclusive, on the test day, and it is clipped to the rail's rows.
    const LessonCase cases[] = {
        {"a teacher's lesson before its begin", list({third}), true, "09:59", 18, {{120, 120}}, {}, {false}, {""}, 240},
        {"at its begin", list({third}), true, "10:00", 18, {{120, 120}}, {2, 3}, {true}, {""}, 240},
        {"at its end", list({third}), true, "11:35", 18, {{120, 120}}, {2, 3}, {true}, {""}, 240},
        {"a minute after", list({third}), true, "11:36", 18, {{120, 120}}, {}, {true}, {""}, 240},
        {"another day never highlights", list({lesson("线性代数", 3, 4, "10:00", "11:35", "2026-03-10")}), true,
         "10:30", 18, {{120, 120}}, {}, {true}, {""}, 240},
        {"a rail of 20", list({lesson("晚课", 19, 20, "20:00", "21:00")}), true, "10:30", 20, {{1080, 120}}, {},
         {false}, {""}, 1200},
        {"the last record sets the rail and the height", list({lesson("长课", 1, 20, "08:00", "22:00"),
                                                               lesson("早课", 1, 2, "08:00", "09:00")}),
         true, "10:30", 18, {{0, 1200}, {0, 120}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
         {true, true}, {"", ""}, 120},
        {"the later of two current lessons wins", list({lesson("甲", 2, 3, "09:00", "11:00"),
                                                         lesson("乙", 5, 6, "10:00", "12:00")}),
         true, "10:30", 18, {{60, 120}, {240, 120}}, {4, 5}, {true, true}, {"", ""}, 360},
        {"a student sees marks and no roll call", list({lesson("英语", 1, 1, "08:00", "08:45", kTimetableDay, true),
                                                         lesson("物理", 3, 4, "10:00", "11:35")}),
         false, "10:30", 18, {{0, 60}, {120, 120}}, {2, 3}, {false, false}, {"my_checked", "my_unchecked"}, 240},
        {"an unreadable begin counts as begun", list({lesson("无日期", 3, 4, "10:00", "11:35", "")}), true, "09:00",
         18, {{120, 120}}, {}, {true}, {""}, 240},
        // The highlight keeps to the rail; the block itself stands where its periods say.
        {"a lesson past the rail", list({lesson("夜课", 17, 22, "10:00", "11:00"), lesson("早课", 1, 2, "08:00", "09:00")}),
         true, "10:30", 18, {{960, 360}, {0, 120}}, {16, 17}, {true, true}, {"", ""}, 120},
        {"a current lesson past the rail", list({lesson("夜课", 17, 22, "10:00", "11:00")}), true, "10:30", 22,
         {{960, 360}}, {16, 17, 18, 19, 20, 21}, {true}, {""}, 1320},
    };
    for (const LessonCase& c : cases) check(c);
}

TEST_F(ScheduleViewTest, NoListDrawsTheRailAloneAndKeepsTheScrollHeight)
{
    LoginStore::setTeacher(true);
    setClock("10:30");
    auto day = make<ScheduleView>(Rect{0, 0, 320, 400});
    EXPECT_EQ(day->backgroundColor(), Color::white());
    day->setArrayCourse(Value::array({lesson("高等数学", 3, 4, "10:00", "11:35")}));
    day->loadContent();
    SignalScrollView* scroll = day->myScrollView();
    // Absent, empty-array and dict lists each clear the blocks. The same scroll view stays,
    // keeping the 240 height the earlier lesson set, and only as many subviews as rail rows
    // remain.
    for (Value none : {Value(), Value::array(), Value::dict()}) {
        day->setArrayCourse(none);
        day->loadContent();
        EXPECT_EQ(day->myScrollView(), scroll);
        EXPECT_EQ(day->lbLeft().size(), 18u);
        EXPECT_TRUE(blocksOf(*day).empty());
        EXPECT_EQ(scroll->contentSize().height, 240);
        EXPECT_EQ(scroll->subviews().size(), 18u);
    }
}

// Records come from servers: missing or malformed fields draw something, never crash.
TEST_F(ScheduleViewTest, MalformedRecordsAreReadLeniently)
{
    LoginStore::setTeacher(true);
    setClock("10:30");
    // This record has no classNumBegin, an end given as text, and clock texts of odd width. By the
    // fixed-place reading tested below, "9" reads as 09:00 and "23:5" as 23:05.
    Value odd = Value::dict({{"teachTime", kTimetableDay}, {"classNumEnd", "2"}, {"classBeginTime", "9"},
                             {"classEndTime", "23:5"}});
    Value huge = Value::dict({{"classNumBegin", 1}, {"classNumEnd", 100000000}});
    for (Value lessons : {Value::array({odd}), Value::array({huge}), Value::array({Value("text"), Value(3)})}) {
        auto day = make<ScheduleView>(Rect{0, 0, 320, 400});
        day->setArrayCourse(lessons);
        day->loadContent();
        EXPECT_GE(day->lbLeft().size(), 18u);
        // A huge period end must still leave the rail between 18 and kMaxPeriods rows, and entries
        // that are not dicts must not crash the load.
        EXPECT_LE(day->lbLeft().size(), static_cast<size_t>(ScheduleView::kMaxPeriods));
    }
    // The absent begin reads as period 0: the rows up to its end light up, none before the rail.
    auto day = make<ScheduleView>(Rect{0, 0, 320, 400});
    day->setArrayCourse(Value::array({odd}));
    day->loadContent();
    // Begin 0 and end 2 give y (0 − 1) × 60 = −60 and height (2 − 0 + 1) × 60 = 180, so the block
    // starts above the content.
    EXPECT_EQ(blocksOf(*day).front()->frame(), (Rect{35, -60, 285, 180}));
    EXPECT_EQ(day->lbLeft()[0]->backgroundColor(), colorFromHex(0x4CAF3F));
    EXPECT_EQ(day->lbLeft()[1]->backgroundColor(), colorFromHex(0x4CAF3F));
    EXPECT_EQ(day->lbLeft()[2]->backgroundColor(), Color::rgb(186, 186, 186));
}

TEST(CourseSchedRecordTest, ClockTextsAreReadByPlaceAMissingPartAsZero)
{
    struct Case {
        const char* text;
        int minute;
    };
    // Hours come from the first two characters and minutes from the fourth and fifth, with an
    // unreadable part counting as 0. So "7:45" gives 7 and "5", which is 425, and "10:5" gives
    // 605.
    for (Case c : {Case{"08:30", 510}, Case{"23:59", 1439}, Case{"9", 540}, Case{"", 0}, Case{"10:", 600},
                   Case{"10:5", 605}, Case{"ab:cd", 0}, Case{"7:45", 7 * 60 + 5}}) {
        EXPECT_EQ(CourseSchedRecord::minuteOfDay(c.text), c.minute) << c.text;
    }
}

TEST(CourseSchedRecordTest, TheBeginMomentIsTheDayAndTheBeginTimeInLocalTime)
{
    FixedZone zone;
    CourseSchedRecord lesson(Value::dict({{"teachTime", "2026-03-11"}, {"classBeginTime", "10:30"}}));
    ASSERT_TRUE(lesson.beginMoment());
    EXPECT_EQ(*lesson.beginMoment(), static_cast<std::time_t>(kTimetableNow));
    // The begin moment counts as begun: hasBegun holds at the moment itself but not one second
    // earlier.
    EXPECT_TRUE(lesson.hasBegun(static_cast<std::time_t>(kTimetableNow)));
    EXPECT_FALSE(lesson.hasBegun(static_cast<std::time_t>(kTimetableNow) - 1));
    CourseSchedRecord unreadable(Value::dict({{"teachTime", "20260311"}, {"classBeginTime", "10:30"}}));
    // A day not written in dashed form gives no moment, and such a lesson counts as begun at any
    // time, even at 0.
    EXPECT_FALSE(unreadable.beginMoment());
    EXPECT_TRUE(unreadable.hasBegun(0));
}

}  // namespace

namespace {

// A lesson whose name, building and room are `text`.
Value megabyteLesson(const std::string& text, int begin)
{
    // Periods begin and begin + 1 from 08:00. With the clock at 07:00, none of these blocks is
    // highlighted or shows roll call.
    Value made = lesson(text, begin, begin + 1, "08:00", "09:35");
    made.set("teachBuildName", text);
    made.set("classroomName", text);
    return made;
}

// A day of lessons whose names, buildings and rooms are a megabyte each: the blocks lay out what
// they show of them, counted in characters handed to the font engine, and look as they do with
// short texts cut at the same place.
TEST_F(ScheduleViewTest, ADayOfMegabyteTextsLaysOutWhatItsBlocksShow)
{
    LoginStore::setTeacher(true);
    setClock("07:00");
    auto picture = [&](const std::string& text, size_t& laid) {
        // Clearing the caches before each picture makes both runs lay out from nothing, so their
        // character counts can be compared.
        TextMeasurer::clearCaches();
        auto snapshot = std::make_unique<Snapshot>(Size{320, 400});
        const size_t before = TextMeasurer::charactersLaidOut();
        auto day = make<ScheduleView>(Rect{0, 0, 320, 400});
        Value lessons = Value::array();
        // Periods 1, 3, 5 and 7 give four two-period blocks starting at y 0, 120, 240 and 360.
        for (int begin : {1, 3, 5, 7}) lessons.append(megabyteLesson(text + std::to_string(begin), begin));
        day->setArrayCourse(lessons);
        day->loadContent();
        day->layoutIfNeeded();
        drawViewTree(*day, snapshot->painter());
        laid = TextMeasurer::charactersLaidOut() - before;
        return snapshot;
    };
    const std::string piece = "第一教学楼A101室";
    size_t laid = 0, laidShort = 0;
    // The piece is 22 UTF-8 bytes, so the long text repeats it 1048576 / 22 = 47662 times, about a
    // megabyte, while the short one repeats it 200 times.
    auto given = picture(repeatedText(piece, (size_t(1) << 20) / piece.size()), laid);
    auto cut = picture(repeatedText(piece, 200), laidShort);
    // Four blocks of three one-line texts on a 320-point screen, and the rail's numbers.
    EXPECT_LT(laid, 10000u);
    // Equal counts mean the megabyte texts cost the font engine no more layout than the 200-repeat
    // ones.
    EXPECT_EQ(laid, laidShort);
    int differing = 0;
    // Sampling at quarter offsets on a half-point grid checks 640 by 800 points, covering the
    // whole 320 by 400 snapshot.
    for (double y = 0.25; y < 400; y += 0.5)
        for (double x = 0.25; x < 320; x += 0.5) differing += given->pixelAt({x, y}) != cut->pixelAt({x, y});
    EXPECT_EQ(differing, 0);
}

}  // namespace
