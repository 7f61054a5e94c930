#include "inclass/ScreenCastVerification.h"

#include <mutex>

namespace {
// The gateway simulator reads these on its own thread.
std::mutex gMutex;
ScreenCastVerification gCurrent;
}  // namespace

ScreenCastVerification ScreenCastVerification::current()
{
    std::lock_guard lock(gMutex);
    return gCurrent;
}

bool ScreenCastVerification::setCurrent(const ScreenCastVerification& verification)
{
    if (!verification.isValid()) return false;
    std::lock_guard lock(gMutex);
    gCurrent = verification;
    return true;
}
