#pragma once

#include <sys/resource.h>

// The most memory the test process has held so far, in bytes: a test compares it before and
// after a hostile input to bound what the input cost.
inline long peakMemoryBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}
