#pragma once

#include <chrono>

// The build's test time scale: several times in the sanitized and threads builds, where every
// step runs several times slower (1 where a build gives none).
#ifndef TEST_TIME_SCALE
#define TEST_TIME_SCALE 1
#endif

// A hang guard's length: it only stops a hang, so it stretches with the build's scale.
inline std::chrono::milliseconds hangGuard(std::chrono::milliseconds plain = std::chrono::milliseconds(30000))
{
    return plain * TEST_TIME_SCALE;
}
