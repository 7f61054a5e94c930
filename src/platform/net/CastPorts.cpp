/*
 * Keeps one process-wide CastPorts, starting from its defaults, which current reads and setCurrent
 * overwrites whole.
 */
#include "platform/net/CastPorts.h"

namespace platform {

namespace {
CastPorts& castPortSettings()
{
    // Built on first call, so current sees the defaults until setCurrent runs.
    static CastPorts ports;
    return ports;
}
}  // namespace

const CastPorts& CastPorts::current() { return castPortSettings(); }

void CastPorts::setCurrent(const CastPorts& ports) { castPortSettings() = ports; }

}  // namespace platform
