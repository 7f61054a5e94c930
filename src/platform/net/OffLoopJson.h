#pragma once

#include "platform/base/Value.h"

#include <cstddef>
#include <functional>
#include <string>

namespace platform {

// Reading a large reply as JSON on the background queue, so the run loop keeps turning while
// megabytes of it are built into values. Smaller replies stay with their callers, which parse
// them on the loop as before.
class OffLoopJson {
public:
    // Far above any reply of the school or the platform host (a few kilobytes each), far below
    // the size whose parse holds the loop long enough to be seen.
    static constexpr size_t kThresholdBytes = 256 * 1024;
    static bool wanted(size_t bytes) { return bytes >= kThresholdBytes; }

    // The text and its value (absent when it is not JSON), back on the run loop. The value is
    // built on a worker and handed over whole: nothing else holds any part of it.
    using Done = std::function<void(std::string text, Value value)>;
    static void parse(std::string text, Done done);

    // Parses not yet over: started, and their result neither run on the run loop nor dropped.
    static size_t underWay();
    // Test hook: while held, a worker waits before it parses.
    static void holdForTest(bool held);
};

}  // namespace platform
