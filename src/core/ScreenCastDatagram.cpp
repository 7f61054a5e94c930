#include "core/ScreenCastDatagram.h"

#include "core/ScreenCastVerification.h"

std::string ScreenCastDatagram::request(const std::string& ipAddress)
{
    const std::string text = "IOS:[" + ipAddress + "]";
    const auto tail = ScreenCastVerification::current().tail;
    std::string bytes = "ax";
    // The gateway reads one length byte; the text is ASCII, so bytes and characters agree.
    bytes += static_cast<char>(text.size() % 256);
    bytes += text;
    bytes.append(tail.begin(), tail.end());
    return bytes;
}

std::string ScreenCastDatagram::stop()
{
    const auto verification = ScreenCastVerification::current();
    std::string bytes = "bx";
    bytes.append(verification.tail.begin(), verification.tail.end() - 1);
    bytes += static_cast<char>(verification.stopByte);
    return bytes;
}
