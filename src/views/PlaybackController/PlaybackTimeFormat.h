#pragma once

#include <cstdint>
#include <string>

// Seconds as the playback bar shows them: "m:ss", or "h:mm:ss" from an hour on; nothing below
// zero (and no number) is "0:00". A remaining time of half a second or more gets a "-" in front.
std::string formatPlaybackTime(double seconds, bool isLeft = false);

// Seconds truncated to a whole number, held at the ends of the 64-bit range instead of
// overflowing (a media without duration reports the largest float); no number gives 0.
std::int64_t wholeSeconds(double seconds);
