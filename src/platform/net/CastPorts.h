#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The UDP ports of the screen cast: where the classroom gateway takes requests, and the
// local listening socket. Settings rather than constants so that tests, which run side by
// side, can use free ports.
struct CastPorts {
    uint16_t gatewayPort = 9999;
    uint16_t localPort = 9998;
    // The interface the local listening socket binds to; empty for all of them.
    std::string localAddress;

    static const CastPorts& current();
    static void setCurrent(const CastPorts& ports);
};

}  // namespace platform
