#include "core/ScreenCastVerification.h"

#include <mutex>

namespace {
// The gateway simulator reads these on its own thread.
std::mutex gVerificationMutex;
ScreenCastVerification gCurrent;
}  // namespace

ScreenCastVerification ScreenCastVerification::current()
{
    std::lock_guard lock(gVerificationMutex);
    return gCurrent;
}

bool ScreenCastVerification::setCurrent(const ScreenCastVerification& verification)
{
    if (!verification.isValid()) return false;
    std::lock_guard lock(gVerificationMutex);
    gCurrent = verification;
    return true;
}
