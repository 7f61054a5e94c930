/*
 * Reads time values out of a lesson record. It parses the lesson's start from its date and begin
 * time, turns an "HH:mm" text into minutes since midnight, and cuts the date down to month and day
 * for the lesson's one-line label.
 */
#include "timetable/CourseSchedRecord.h"

#include "core/DateFormat.h"
#include "platform/base/Utf16.h"

namespace {

// The digits at the start of the text; 0 when there are none.
int leadingNumber(std::string_view text)
{
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        if (value > 100000) break;   // far past any clock reading; keeps the sum in range
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::optional<std::time_t> CourseSchedRecord::beginMoment() const
{
    // Built once on first use and shared by every later call.
    static const DateFormat kBegin("yyyy-MM-dd HH:mm");
    return kBegin.parse(teachTime() + " " + classBeginTime());
}

bool CourseSchedRecord::hasBegun(std::time_t now) const
{
    std::optional<std::time_t> begin = beginMoment();
    return !begin || *begin <= now;
}

int CourseSchedRecord::minuteOfDay(std::string_view hhmm)
{
    // Example: "09:05" gives hours 9 and minutes 5, so 545. "9:05" gives the same: "9:" reads as 9
    // and "5" as 5.
    int hours = leadingNumber(hhmm.substr(0, 2));
    int minutes = hhmm.size() > 3 ? leadingNumber(hhmm.substr(3)) : 0;
    return hours * 60 + minutes;
}

std::string CourseSchedRecord::monthDay() const
{
    constexpr size_t kMonthDayStart = 5;   // past "yyyy-"
    std::string time = teachTime();
    // The cut point is counted in UTF-16 units and then turned into a byte offset, so a multibyte
    // character is never split. A text of five units or fewer starts from its own size, so substr
    // returns an empty string rather than throwing.
    size_t from = platform::utf16Length(time) > kMonthDayStart ? platform::utf16ToByteOffset(time, kMonthDayStart)
                                                                 : time.size();
    return time.substr(from);
}

std::string CourseSchedRecord::lessonBand() const { return monthDay() + " " + weekDay() + " 第" + orderNumChar() + "节"; }
