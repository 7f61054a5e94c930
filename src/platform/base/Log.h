#pragma once

namespace platform {

// The one debug log call: printf-style, to standard error. Quiet in tests unless enabled.
void debugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void setDebugLogEnabled(bool enabled);
bool debugLogEnabled();

}  // namespace platform
