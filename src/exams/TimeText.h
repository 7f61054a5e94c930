#pragma once

#include <string>

// A span of seconds as the run screens show it: "hh:mm:ss", each part at least two digits,
// the hours not capped ("100:00:00").
class TimeText {
public:
    static std::string hms(long long seconds);
    // A non-negative part: "00" to "09", then its digits.
    static std::string twoDigits(long long part);
};
