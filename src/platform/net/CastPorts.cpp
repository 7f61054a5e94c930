#include "platform/net/CastPorts.h"

namespace platform {

namespace {
CastPorts& settings()
{
    static CastPorts ports;
    return ports;
}
}  // namespace

const CastPorts& CastPorts::current() { return settings(); }

void CastPorts::setCurrent(const CastPorts& ports) { settings() = ports; }

}  // namespace platform
