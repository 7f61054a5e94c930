#pragma once

#include <cstdint>
#include <string>

// One point of a recording's thumbnail index: its second and its picture's address.
struct RoPlaybackPointVO {
    std::int64_t time = 0;
    std::string pic;
};
