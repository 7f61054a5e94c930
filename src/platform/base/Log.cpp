/*
 * Decides once whether debug logging is on, from TEACHER_LOG unless setDebugLogEnabled chose
 * first, and writes each enabled message to standard error, ending with a newline.
 */
#include "platform/base/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
std::atomic<int> gEnabled{-1};  // -1: not decided yet, read TEACHER_LOG once
}

void setDebugLogEnabled(bool enabled) { gEnabled = enabled ? 1 : 0; }

bool debugLogEnabled()
{
    int state = gEnabled.load();
    if (state < 0) {
        const char* env = std::getenv("TEACHER_LOG");
        // Any value whose first character is not '0' turns logging on: "1" does, "0" does not.
        state = (env && *env && *env != '0') ? 1 : 0;
        gEnabled = state;
    }
    return state == 1;
}

void debugLog(const char* format, ...)
{
    if (!debugLogEnabled()) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

}  // namespace platform
