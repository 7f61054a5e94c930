/*
 * Writes a second count as zero-padded hh:mm:ss. For example, 3725 gives 3725/3600 = 1, then
 * 125/60 = 2 and 5, so "01:02:05".
 */
#include "exams/TimeText.h"

std::string TimeText::twoDigits(long long part) { return (part < 10 ? "0" : "") + std::to_string(part); }

std::string TimeText::hms(long long seconds)
{
    const long long hours = seconds / 3600, minutes = (seconds % 3600) / 60, rest = seconds % 60;
    return twoDigits(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(rest);
}
