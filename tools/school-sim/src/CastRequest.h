#pragma once

#include <string>
#include <string_view>

namespace schoolsim {

// What the classroom gateway makes of one datagram: a request to accept a phone as a
// screen-cast source, a release, or nothing it knows. Checked against the client's current
// ScreenCastVerification, which the gateway shares.
struct CastRequest {
    enum class Kind { Cast, Stop, Unknown };
    Kind kind = Kind::Unknown;
    // For a cast request: the text between "IOS:[" and "]", the phone's address.
    std::string phoneAddress;

    static CastRequest recognise(std::string_view bytes);
};

}  // namespace schoolsim
