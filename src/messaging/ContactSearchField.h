#pragma once

#include "platform/gfx/Geometry.h"

#include <memory>
#include <string>

namespace platform {
class SignalTextField;
}

// The search field of the contact panels and the search results: a search background, the
// text centred upright, and a search button at its right end that sends the owner's signal.
class ContactSearchField {
public:
    static std::shared_ptr<platform::SignalTextField> make(platform::Rect frame, const std::string& placeholder,
                                                           const std::string& searchSignal);
    // What a search for teachers (colleagues) or for students (friends) invites, by the role.
    static std::string placeholder(bool searchTeacher);
};
