#pragma once

#include "platform/base/Value.h"

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

// One scheduled lesson as the server sends it. The record itself stays a dictionary that is
// handed on whole; this class only reads it, leniently (an absent key reads as 0 or empty).
class CourseSchedRecord {
public:
    explicit CourseSchedRecord(platform::Value record) : record_(std::move(record)) {}

    const platform::Value& record() const { return record_; }

    long long classNumBegin() const { return record_["classNumBegin"].toInt(); }
    long long classNumEnd() const { return record_["classNumEnd"].toInt(); }
    std::string teachTime() const { return record_["teachTime"].toText(); }
    std::string classBeginTime() const { return record_["classBeginTime"].toText(); }
    std::string classEndTime() const { return record_["classEndTime"].toText(); }
    bool signStatus() const { return record_["signStatus"].toBool(); }
    std::string weekDay() const { return record_["weekDay"].toText(); }
    std::string orderNumChar() const { return record_["orderNumChar"].toText(); }

    // `teachTime` from its sixth UTF-16 unit on ("MM-dd" of "yyyy-MM-dd"); empty when shorter.
    std::string monthDay() const;
    // The lesson's line "MM-dd 周x 第n节": `teachTime` from its sixth UTF-16 unit on (the
    // year left out; nothing of it when shorter), `weekDay` and `orderNumChar`.
    std::string lessonBand() const;

    // `teachTime` and `classBeginTime` joined by one blank and read as "yyyy-MM-dd HH:mm" in
    // local time; nothing when the text is not such a moment.
    std::optional<std::time_t> beginMoment() const;
    // Whether the lesson has begun at that moment; a begin that cannot be read counts as begun.
    bool hasBegun(std::time_t now) const;

    // Minutes since midnight of an "HH:mm" text: its first two characters as hours and the
    // characters from the fourth on as minutes, each read as a leading number, a missing or
    // unreadable part as 0.
    static int minuteOfDay(std::string_view hhmm);

private:
    platform::Value record_;
};
