/*
 * Tests SimDayLessons, which makes up lessons relative to a given moment: lessonsFor gives one
 * yyyymmdd day's list, courseLessons one course's lessons over the days around that moment, and
 * handles/replyFor answer the two course-schedule paths in the reply envelope. The fixture sets
 * the process time zone to UTC+8 for each test, so local-time results agree with the fixed
 * timestamps, and puts the old zone back afterwards. The list for one day and the list for one
 * course are checked against each other, so the two must describe the same lessons.
 */
#include "SimDayLessons.h"
#include "SimRequest.h"

#include "platform/base/JsonCodec.h"
#include "timetable/CourseSchedRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

using platform::Value;
using schoolsim::SimDayLessons;

namespace {

// Wednesday 2026-03-11, 10:30 at UTC+8.
constexpr std::time_t kWednesdayMorning = 1773196200;

class SimDayLessonsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // saved_ is set only when TZ was set, so TearDown can tell an unset zone, which it unsets
        // again, from an empty one.
        if (const char* zone = std::getenv("TZ")) saved_ = zone;
        ::setenv("TZ", "CST-8", 1);
        ::tzset();
    }
    void TearDown() override
    {
        if (saved_)
            ::setenv("TZ", saved_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    std::optional<std::string> saved_;
};

// The lesson's time text, turned into a minute of the day by CourseSchedRecord, for comparing with
// now.
int minute(const Value& lesson, const char* key) { return CourseSchedRecord::minuteOfDay(lesson[key].toText()); }

TEST_F(SimDayLessonsTest, TodayHoldsALessonBeforeOneUnderWayAndOneAfterNow)
{
    Value today = SimDayLessons::lessonsFor("20260311", kWednesdayMorning);
    ASSERT_EQ(today.count(), 3u);
    // 10:30 is minute 630, the moment kWednesdayMorning stands for.
    const int now = 10 * 60 + 30;
    EXPECT_LT(minute(today[0], "classEndTime"), now);
    EXPECT_LE(minute(today[1], "classBeginTime"), now);
    EXPECT_GE(minute(today[1], "classEndTime"), now);
    EXPECT_GT(minute(today[2], "classBeginTime"), now);
    bool signedSome = false, unsignedSome = false;
    for (const Value& lesson : today.elements()) {
        EXPECT_EQ(lesson["teachTime"].toText(), "2026-03-11");
        EXPECT_LE(lesson["classNumBegin"].toInt(), lesson["classNumEnd"].toInt());
        (lesson["signStatus"].toBool() ? signedSome : unsignedSome) = true;
    }
    EXPECT_TRUE(signedSome && unsignedSome);
}

// The timetable lays lessons by period: whatever the hour, today's never share one.
TEST_F(SimDayLessonsTest, TodaysLessonsTakePeriodsOfTheirOwnAtAnyHour)
{
    // Taking 10 h 30 min (37800 s) off 10:30 gives that day's midnight; each hour below is then
    // used at :50, such as 13:50.
    const std::time_t midnight = kWednesdayMorning - (10 * 60 + 30) * 60;
    for (int hour : {0, 2, 9, 13, 23}) {
        SCOPED_TRACE(hour);
        Value today = SimDayLessons::lessonsFor("20260311", midnight + hour * 3600 + 50 * 60);
        ASSERT_EQ(today.count(), 3u);
        // Starting from 0 makes the first period at least 1, and each begin above the last end
        // means no two lessons share a period.
        long long lastEnd = 0;
        for (const Value& lesson : today.elements()) {
            EXPECT_GT(lesson["classNumBegin"].toInt(), lastEnd);
            EXPECT_LE(lesson["classNumBegin"].toInt(), lesson["classNumEnd"].toInt());
            lastEnd = lesson["classNumEnd"].toInt();
        }
    }
}

TEST_F(SimDayLessonsTest, AWeekEachSideHasLessonsAndNothingBeyondOrUnreadable)
{
    EXPECT_EQ(SimDayLessons::lessonsFor("20260304", kWednesdayMorning)[0]["teachTime"].toText(), "2026-03-04");
    EXPECT_EQ(SimDayLessons::lessonsFor("20260318", kWednesdayMorning)[0]["teachTime"].toText(), "2026-03-18");
    EXPECT_EQ(SimDayLessons::lessonsFor("20260318", kWednesdayMorning)[0]["weekDay"].toText(), "周三");
    // Dates one day past each end of the window, a 7-digit date, letters and the empty string all
    // give an absent value rather than an empty list.
    for (const char* day : {"20260303", "20260319", "2026031", "abcdefgh", ""})
        EXPECT_TRUE(SimDayLessons::lessonsFor(day, kWednesdayMorning).isAbsent()) << day;
}

TEST_F(SimDayLessonsTest, RepliesInTheEnvelopeForBothRoles)
{
    EXPECT_TRUE(SimDayLessons::handles("app/course/get_teacher_course_sched.action"));
    EXPECT_TRUE(SimDayLessons::handles("app/course/get_stu_course_sched.action"));
    EXPECT_FALSE(SimDayLessons::handles("app/course/get_course_note.action"));
    schoolsim::SimRequest request;
    // The 12th is one day after the moment, inside the window, so three lessons come back with
    // STATUS 0; a date outside the window gives STATUS 2.
    request.fields = {{"id", "7"}, {"dateStr", "20260312"}};
    Value body = platform::JsonCodec::parse(SimDayLessons::replyFor(request, kWednesdayMorning).body);
    EXPECT_EQ(body["STATUS"].toInt(), 0);
    EXPECT_EQ(body["result"].count(), 3u);
    request.fields = {{"id", "7"}, {"dateStr", "20270101"}};
    EXPECT_EQ(platform::JsonCodec::parse(SimDayLessons::replyFor(request, kWednesdayMorning).body)["STATUS"].toInt(), 2);
}

}  // namespace

namespace schoolsim {
namespace {

TEST(SimCourseLessonsTest, ACourseHoldsItsDayLessonOfEachDayInOrder)
{
    constexpr std::time_t kMoment = 1773196200;   // 2026-03-11, mid-morning in China
    Value lessons = SimDayLessons::courseLessons(302, kMoment);
    // One lesson for each day of the window, today included.
    ASSERT_EQ(lessons.count(), static_cast<size_t>(2 * SimDayLessons::kDaysAround + 1));
    for (size_t i = 0; i < lessons.count(); ++i) {
        const Value& lesson = lessons.at(i);
        EXPECT_EQ(lesson["courseId"].toInt(), 302);
        EXPECT_EQ(lesson["orderNum"].toInt(), static_cast<long long>(i + 1));
        EXPECT_EQ(lesson["orderNumChar"].toText(), std::to_string(i + 1));
        // The day list of that day holds the same lesson.
        std::string day = lesson["teachTime"].toText();
        // teachTime is yyyy-mm-dd; removing the dashes gives the yyyymmdd form lessonsFor takes,
        // such as "2026-03-11" to "20260311".
        day.erase(std::remove(day.begin(), day.end(), '-'), day.end());
        Value dayList = SimDayLessons::lessonsFor(day, kMoment);
        bool found = false;
        for (size_t j = 0; j < dayList.count(); ++j)
            if (dayList.at(j)["id"].toInt() == lesson["id"].toInt()) found = dayList.at(j)["orderNum"] == lesson["orderNum"];
        EXPECT_TRUE(found) << day;
    }
    // A course id with no lessons gives an empty list.
    EXPECT_TRUE(SimDayLessons::courseLessons(999, kMoment).empty());
}

}  // namespace
}  // namespace schoolsim
