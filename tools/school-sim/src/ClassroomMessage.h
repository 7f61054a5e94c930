#pragma once

#include <string>

namespace schoolsim {

// One piece of what a client sent over the classroom link.
struct ClassroomMessage {
    enum class Kind {
        Message,     // bytes before a delimiter, the delimiter left out
        KeepAlive,   // a plain line, its "\r\n" included
        Unfinished,  // what was left when the connection closed
    };
    Kind kind = Kind::Message;
    std::string bytes;
    int connection = 0;   // 1 for the first connection the peer accepted, and so on

    bool operator==(const ClassroomMessage&) const = default;
};

const char* kindName(ClassroomMessage::Kind kind);

}  // namespace schoolsim
