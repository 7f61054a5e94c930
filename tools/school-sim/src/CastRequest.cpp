/*
 * Sorts one gateway datagram by its first byte once the second is 'x': 'a' starts a cast request
 * and 'b' a release. A cast request carries a length byte, that many bytes of "IOS:[address]" text
 * and then the whole verification tail. A release carries the tail with its last byte replaced by
 * the verification's stop byte. Anything that fails a check becomes the default, Unknown, request.
 */
#include "CastRequest.h"

#include "core/ScreenCastVerification.h"

namespace schoolsim {

namespace {

bool endsWithTail(std::string_view bytes, const ScreenCastVerificationTail& tail)
{
    return bytes.size() >= tail.size() &&
           bytes.substr(bytes.size() - tail.size()) == std::string_view(reinterpret_cast<const char*>(tail.data()), tail.size());
}

CastRequest castRequest(std::string_view bytes, const ScreenCastVerificationTail& tail)
{
    constexpr std::string_view kOpen = "IOS:[";
    const size_t headerSize = 3;
    if (bytes.size() < headerSize + tail.size() || !endsWithTail(bytes, tail)) return {};
    // One unsigned length byte caps the text at 255 bytes; the datagram must be exactly the three
    // header bytes, the text and the tail.
    const size_t length = static_cast<unsigned char>(bytes[2]);
    if (headerSize + length + tail.size() != bytes.size()) return {};
    std::string_view text = bytes.substr(headerSize, length);
    // The text needs at least six bytes, so "IOS:[]" passes with an empty address.
    if (text.size() < kOpen.size() + 1 || text.substr(0, kOpen.size()) != kOpen || text.back() != ']') return {};
    return {CastRequest::Kind::Cast, std::string(text.substr(kOpen.size(), text.size() - kOpen.size() - 1))};
}

CastRequest stopRequest(std::string_view bytes, const ScreenCastVerification& verification)
{
    const auto& tail = verification.tail;
    if (bytes.size() != 2 + tail.size()) return {};
    std::string_view body = bytes.substr(2, tail.size() - 1);
    if (body != std::string_view(reinterpret_cast<const char*>(tail.data()), tail.size() - 1)) return {};
    if (static_cast<unsigned char>(bytes.back()) != verification.stopByte) return {};
    return {CastRequest::Kind::Stop, {}};
}

}  // namespace

CastRequest CastRequest::recognise(std::string_view bytes)
{
    const ScreenCastVerification verification = ScreenCastVerification::current();
    if (bytes.size() < 2 || bytes[1] != 'x') return {};
    if (bytes[0] == 'a') return castRequest(bytes, verification.tail);
    if (bytes[0] == 'b') return stopRequest(bytes, verification);
    return {};
}

}  // namespace schoolsim
