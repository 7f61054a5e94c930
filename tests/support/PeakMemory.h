#pragma once

#include <sys/resource.h>

#include <cstring>
#include <fstream>
#include <string>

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

// The process's resident memory now and its most since the last reset, in bytes (0 where the
// system does not tell them).
inline long processStatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    const size_t length = std::strlen(field);
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, length, field) == 0) return std::stol(line.substr(length)) * 1024L;
    return 0;
}
inline long processResidentBytes() { return processStatusBytes("VmRSS:"); }
inline long processPeakBytes() { return processStatusBytes("VmHWM:"); }
// Starts the process's peak afresh from what it holds now, so that a test counts the peak of
// what it does, not one an earlier test of the process reached.
inline void startPeakAfresh() { std::ofstream("/proc/self/clear_refs") << "5"; }
