#pragma once

#include "platform/base/Value.h"

#include <cstddef>
#include <functional>
#include <string>

namespace platform {

class KeyFileCache;

// Reading a large reply, or a JSON file kept in the key-to-file cache, as JSON on the
// background queue, so the run loop keeps turning while megabytes of it are read and built into
// values. Smaller replies stay with their callers, which parse them on the loop as before.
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
    // The file kept under the key, read within maxBytes (the ceiling of its kind) and parsed
    // off the loop: its text (empty when there is none to use) and value, as parse gives them.
    static void readKept(const KeyFileCache& cache, std::string key, size_t maxBytes, Done done);

    // Parses not yet over: started, and their result neither run on the run loop nor dropped.
    static size_t underWay();
    // Test hook: while held, a worker waits before it parses (a kept file already read).
    static void holdForTest(bool held);
    // Workers waiting at that hold.
    static size_t heldForTest();
};

}  // namespace platform
