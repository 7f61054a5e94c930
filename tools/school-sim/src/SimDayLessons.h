#pragma once

#include "SimScript.h"

#include "platform/base/Value.h"

#include <ctime>
#include <string_view>

namespace schoolsim {

struct SimRequest;

// The day timetables of the sample school, made up at the time of the request: both roles'
// day paths answer for each day from a week before today to a week after. Other days, and a
// `dateStr` that is not a "yyyyMMdd" day, answer `STATUS` 2 (no lessons).
//
// Today's list is built around the moment asked: one lesson that ended earlier today, one
// under way (half an hour each side of now) and one later today; other days hold three fixed
// lessons. The course lesson lists follow the same calendar. The first lesson of each day is checked in (`signStatus` true), the others not.
class SimDayLessons {
public:
    static constexpr int kDaysAround = 7;

    static bool handles(std::string_view path);
    static SimReply replyFor(const SimRequest& request, std::time_t now);
    // The list for the day named "yyyyMMdd", or absent when the simulator has no lessons then.
    static platform::Value lessonsFor(std::string_view dateStr, std::time_t now);
    // A course's lessons ("app/my/get_simple_course_char.action" and the lesson detail's
    // "app/course/get_course_character.action" for its `courseId`): its day
    // lesson of each of those days, in order; `orderNum` counts them from 1, on the day lists too.
    static platform::Value courseLessons(long long courseId, std::time_t now);
};

}  // namespace schoolsim
