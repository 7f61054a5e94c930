#pragma once

#include <string>

// The two datagrams that ask the classroom gateway to accept the phone as a screen-cast source
// or to release it, built with the current ScreenCastVerification.
class ScreenCastDatagram {
public:
    // 0x61 0x78, the length of the text, "IOS:[<address>]", the verification tail.
    static std::string request(const std::string& ipAddress);
    // 0x62 0x78, the first 10 bytes of the tail, the stop byte: 13 bytes.
    static std::string stop();

    static constexpr size_t kStopSize = 13;
};
