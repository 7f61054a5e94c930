#pragma once

#include <sys/resource.h>

// Under AddressSanitizer freed blocks wait in quarantine and every block carries red zones, and
// under ThreadSanitizer every block has shadow memory of its own, so the process's size says
// little about what the code under test holds: memory bounds are checked in the plain build only.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kMemoryBoundsChecked = false;
#else
inline constexpr bool kMemoryBoundsChecked = true;
#endif

// The most memory the test process has held so far, in bytes: a test compares it before and
// after a hostile input to bound what the input cost.
inline long peakMemoryBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}
