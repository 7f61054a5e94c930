#pragma once

#include <array>
#include <cstdint>

// The 11 bytes that end every screen-cast request; by them the classroom gateway knows a
// request comes from this system.
using ScreenCastVerificationTail = std::array<uint8_t, 11>;

// The bytes the classroom gateway checks in screen-cast datagrams: the request's tail and the
// release's own last byte. Settings, because each school's gateways are set up with theirs;
// the defaults are what our gateways ship with. Never written to any log.
struct ScreenCastVerification {
    ScreenCastVerificationTail tail = {0x7e, 0x51, 0xc3, 0x2a, 0x94, 0x0d, 0xe6, 0x38, 0xb5, 0x6f, 0x1c};
    // Must differ from the tail's last byte: it is what tells a release from a request.
    uint8_t stopByte = 0xa7;

    bool isValid() const { return stopByte != tail.back(); }

    static ScreenCastVerification current();
    // Refuses (and keeps the current values) when the stop byte equals the tail's last byte.
    static bool setCurrent(const ScreenCastVerification& verification);
};
