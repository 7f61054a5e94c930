#pragma once

#include <chrono>

// A hang guard's length: several times longer under AddressSanitizer, where every step runs
// several times slower (as the screen harness's guards are in that build).
inline std::chrono::milliseconds hangGuard(std::chrono::milliseconds plain = std::chrono::milliseconds(30000))
{
#ifdef __SANITIZE_ADDRESS__
    return plain * 3;
#else
    return plain;
#endif
}
