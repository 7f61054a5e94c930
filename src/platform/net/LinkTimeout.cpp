#include "platform/net/LinkTimeout.h"

namespace platform {

bool hasLinkTimeout(double seconds)
{
    constexpr double kYear = 365.0 * 24 * 3600;
    return seconds > 0 && seconds <= kYear;   // false for NaN too
}

}  // namespace platform
