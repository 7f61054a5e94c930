/*
 * Turns seconds into the playback bar's text. wholeSeconds clamps to the 64-bit range before the
 * cast. formatPlaybackTime splits the clamped value into hours, minutes and seconds.
 */
#include "views/PlaybackController/PlaybackTimeFormat.h"

#include <cmath>
#include <cstdio>
#include <limits>

std::int64_t wholeSeconds(double seconds)
{
    if (std::isnan(seconds)) return 0;
    // 2^63 is the first double past the range.
    constexpr double kLimit = 9223372036854775808.0;
    if (seconds >= kLimit) return std::numeric_limits<std::int64_t>::max();
    // -2^63 is itself exactly int64 min, so only values below it are clamped and the cast handles
    // it.
    if (seconds < -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(seconds);
}

std::string formatPlaybackTime(double seconds, bool isLeft)
{
    // NaN fails the comparison too, so it becomes 0 like any negative.
    const double t = seconds > 0 ? seconds : 0;
    const std::int64_t s = wholeSeconds(t);
    const std::int64_t m = s / 60;
    const std::int64_t h = m / 60;
    char text[64];
    const char* sign = isLeft && t >= 0.5 ? "-" : "";
    // For example 3725.9 with isLeft gives h 1, m 62, s 3725 and so "-1:02:05".
    if (h != 0)
        std::snprintf(text, sizeof text, "%s%lld:%02lld:%02lld", sign, static_cast<long long>(h),
                      static_cast<long long>(m % 60), static_cast<long long>(s % 60));
    else
        std::snprintf(text, sizeof text, "%s%lld:%02lld", sign, static_cast<long long>(m % 60),
                      static_cast<long long>(s % 60));
    return text;
}
