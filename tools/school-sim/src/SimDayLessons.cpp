/*
 * Builds the sample school's timetables from the clock instead of from files. lessonsFor turns a
 * "yyyyMMdd" text into a local noon, counts whole days from today's noon and, within kDaysAround,
 * makes three lessons. Today's lessons sit around the current minute and other days' at fixed
 * times. periodsOf numbers their class periods, and lesson shapes each record. courseLessons runs
 * lessonsFor over every day in range and keeps one course's lessons. replyFor wraps either list in
 * the STATUS envelope.
 */
#include "SimDayLessons.h"

#include "SimRequest.h"

#include "platform/base/JsonCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace schoolsim {

using platform::Value;

namespace {

constexpr std::string_view kTeacherPath = "app/course/get_teacher_course_sched.action";
constexpr std::string_view kStudentPath = "app/course/get_stu_course_sched.action";
constexpr std::string_view kCourseLessonsPath = "app/my/get_simple_course_char.action";
constexpr std::string_view kLessonListPath = "app/course/get_course_character.action";
// 1439, the last minute of a day: today's slots are clamped into the day, so near midnight a slot
// can shrink to a single minute.
constexpr int kLastMinute = 24 * 60 - 1;

struct Slot {
    int begin;   // minutes since midnight
    int end;
};

struct Course {
    int courseId;
    const char* name;
    const char* building;
    const char* room;
    double latitude;
    double longitude;
};

// Lesson index i takes course i % 3, and each day has three slots, so every course appears exactly
// once a day.
const Course kCourses[] = {
    {301, "高等数学", "第一教学楼", "A101", 39.9990, 116.3260},
    {302, "大学英语", "第二教学楼", "B203", 39.9985, 116.3271},
    {303, "数据结构", "实验楼", "C305", 39.9978, 116.3249},
};

const char* const kWeekDays[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};

// Local noon of the day the text names: far from any daylight-saving change at midnight.
std::optional<std::time_t> noonOf(std::string_view dateStr)
{
    // Exactly eight digits are accepted, so "2024-1-5" or a text with a sign gives no day. stoi
    // cannot fail after this check.
    if (dateStr.size() != 8) return std::nullopt;
    for (char c : dateStr)
        if (c < '0' || c > '9') return std::nullopt;
    std::tm parts{};
    parts.tm_year = std::stoi(std::string(dateStr.substr(0, 4))) - 1900;
    parts.tm_mon = std::stoi(std::string(dateStr.substr(4, 2))) - 1;
    parts.tm_mday = std::stoi(std::string(dateStr.substr(6, 2)));
    parts.tm_hour = 12;
    // Lets mktime decide whether daylight saving applies to that noon.
    parts.tm_isdst = -1;
    if (parts.tm_mon < 0 || parts.tm_mon > 11 || parts.tm_mday < 1 || parts.tm_mday > 31) return std::nullopt;
    std::time_t noon = std::mktime(&parts);
    if (noon == static_cast<std::time_t>(-1)) return std::nullopt;
    return noon;
}

std::tm localParts(std::time_t moment)
{
    std::tm parts{};
    localtime_r(&moment, &parts);
    return parts;
}

std::string clockText(int minute)
{
    char text[32];
    // For example, 1439 gives "23:59" and 480 gives "08:00".
    std::snprintf(text, sizeof text, "%02d:%02d", minute / 60, minute % 60);
    return text;
}

// Period 1 begins at 08:00, one period an hour.
int periodAt(int minute) { return std::clamp(minute / 60 - 7, 1, 20); }

std::vector<Slot> todaySlots(const std::tm& now)
{
    int m = now.tm_hour * 60 + now.tm_min;
    // Both ends are clamped on their own. At 23:00 (minute 1380) the last slot, 1500..1560,
    // becomes 1439..1439.
    auto slot = [](int begin, int end) { return Slot{std::clamp(begin, 0, kLastMinute), std::clamp(end, 0, kLastMinute)}; };
    return {slot(m - 180, m - 120), slot(m - 30, m + 30), slot(m + 120, m + 180)};
}

std::vector<Slot> usualSlots() { return {{8 * 60, 9 * 60 + 35}, {13 * 60, 14 * 60 + 35}, {18 * 60, 19 * 60 + 35}}; }

// The periods a day's lessons fill, in the order of their slots: from the period of each slot's
// time, but after the one before, so lessons at night (before the first period) do not share one.
std::vector<std::pair<int, int>> periodsOf(const std::vector<Slot>& slots)
{
    // Worked through usualSlots: 480..575 gives periods 1..2, then 780..875 gives 6..7 and
    // 1080..1175 gives 11..12. At 01:00 today's slots are 0..0, 0..90 and 180..240. Every one maps
    // to period 1, but the running nextFree makes them 1..1, 2..2 and 3..3.
    std::vector<std::pair<int, int>> periods;
    int nextFree = 1;
    for (const Slot& slot : slots) {
        int first = std::max(periodAt(slot.begin), nextFree);
        // A slot ending in an earlier period than it starts is held to a single period, never a
        // backward range.
        int last = std::max(first, periodAt(slot.end));
        periods.emplace_back(first, last);
        nextFree = last + 1;
    }
    return periods;
}

// `orderNum`: the day's place in the course's lesson list (SimDayLessons::courseLessons), from 1.
Value lesson(const std::tm& day, int index, const Slot& slot, std::pair<int, int> periods, int orderNum)
{
    const Course& course = kCourses[index % 3];
    char teachTime[48];
    std::snprintf(teachTime, sizeof teachTime, "%04d-%02d-%02d", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
    // The day as a yyyyMMdd number times ten plus the slot index, so the three lessons of a day
    // differ only in the last digit and no two days share an id.
    long long id = (static_cast<long long>(day.tm_year + 1900) * 10000 + (day.tm_mon + 1) * 100 + day.tm_mday) * 10 + index;
    return Value::dict({{"id", id},
                        {"courseId", course.courseId},
                        {"courseName", course.name},
                        {"teachTime", teachTime},
                        {"weekDay", kWeekDays[day.tm_wday]},
                        {"orderNum", orderNum},
                        {"orderNumChar", std::to_string(orderNum)},
                        {"classNumBegin", periods.first},
                        {"classNumEnd", periods.second},
                        {"classBeginTime", clockText(slot.begin)},
                        {"classEndTime", clockText(slot.end)},
                        {"signStatus", index == 0},
                        {"teachBuildName", course.building},
                        {"classroomName", course.room},
                        {"classroomLatitude", course.latitude},
                        {"classroomLongitude", course.longitude},
                        {"teacherName", "张老师"},
                        {"teacherPicUrl", "${SIM_BASE}files/course/board-1.png"},
                        // A few lessons come rated.
                        {"evaluateScore", orderNum % 4 == 0 ? Value(4.5) : Value(0)},
                        {"evaluateStatus", orderNum % 4 == 0}});
}

}  // namespace

bool SimDayLessons::handles(std::string_view path)
{
    return path == kTeacherPath || path == kStudentPath || path == kCourseLessonsPath || path == kLessonListPath;
}

Value SimDayLessons::lessonsFor(std::string_view dateStr, std::time_t now)
{
    std::optional<std::time_t> noon = noonOf(dateStr);
    if (!noon) return Value();
    std::tm nowParts = localParts(now);
    // Today's noon is built from the same local parts as now, so both times in difftime are noons.
    // Rounding the difference absorbs 23- or 25-hour days at a daylight-saving change.
    std::tm todayNoon = nowParts;
    todayNoon.tm_hour = 12;
    todayNoon.tm_min = todayNoon.tm_sec = 0;
    todayNoon.tm_isdst = -1;
    long days = std::lround(std::difftime(*noon, std::mktime(&todayNoon)) / 86400.0);
    // A day more than kDaysAround days away answers absent, which replyFor turns into STATUS 2.
    if (std::labs(days) > kDaysAround) return Value();

    std::tm day = localParts(*noon);
    std::vector<Slot> slots = days == 0 ? todaySlots(nowParts) : usualSlots();
    Value list = Value::array();
    // Day offsets -7..7 map to 1..15, so today is always 8, matching the position the day takes in
    // courseLessons.
    int orderNum = static_cast<int>(days) + kDaysAround + 1;
    std::vector<std::pair<int, int>> periods = periodsOf(slots);
    for (size_t i = 0; i < slots.size(); ++i)
        list.append(lesson(day, static_cast<int>(i), slots[i], periods[i], orderNum));
    return list;
}

Value SimDayLessons::courseLessons(long long courseId, std::time_t now)
{
    Value list = Value::array();
    for (int days = -kDaysAround; days <= kDaysAround; ++days) {
        // Steps in 86400-second days from now. Each date is formatted in local time and parsed
        // again by lessonsFor, which repeats the noon-based day count.
        std::tm day = localParts(now + static_cast<std::time_t>(days) * 86400);
        char dateStr[48];
        std::snprintf(dateStr, sizeof dateStr, "%04d%02d%02d", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
        Value lessons = lessonsFor(dateStr, now);
        for (size_t i = 0; i < lessons.count(); ++i)
            if (lessons.at(i)["courseId"].toInt() == courseId) list.append(lessons.at(i));
    }
    return list;
}

SimReply SimDayLessons::replyFor(const SimRequest& request, std::time_t now)
{
    if (request.path == kCourseLessonsPath || request.path == kLessonListPath) {
        // atoll yields 0 for a missing or non-numeric courseId. No course has id 0, so that gets
        // the empty-list STATUS 2 answer.
        Value lessons = courseLessons(std::atoll(request.field("courseId").c_str()), now);
        Value body = lessons.empty() ? Value::dict({{"STATUS", 2}, {"ERRCODE", 0}, {"ERRMSG", "暂无课程"}})
                                     : Value::dict({{"STATUS", 0}, {"ERRCODE", 0}, {"ERRMSG", ""}, {"result", lessons}});
        return SimReply::json(platform::JsonCodec::serialize(body));
    }
    Value lessons = lessonsFor(request.field("dateStr"), now);
    // The day paths test isAbsent rather than empty, because any accepted day always carries three
    // lessons.
    Value body = lessons.isAbsent() ? Value::dict({{"STATUS", 2}, {"ERRCODE", 0}, {"ERRMSG", "暂无课程"}})
                                    : Value::dict({{"STATUS", 0}, {"ERRCODE", 0}, {"ERRMSG", ""}, {"result", lessons}});
    return SimReply::json(platform::JsonCodec::serialize(body));
}

}  // namespace schoolsim
