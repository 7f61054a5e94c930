/*
 * Gives each classroom piece kind its lower-case name; a value outside the three kinds yields an
 * empty string.
 */
#include "ClassroomMessage.h"

namespace schoolsim {

const char* kindName(ClassroomMessage::Kind kind)
{
    switch (kind) {
    case ClassroomMessage::Kind::Message: return "message";
    case ClassroomMessage::Kind::KeepAlive: return "keep-alive";
    case ClassroomMessage::Kind::Unfinished: return "unfinished";
    }
    return "";
}

}  // namespace schoolsim
