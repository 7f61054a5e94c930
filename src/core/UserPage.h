#pragma once

#include "platform/base/Value.h"

// A screen about one user, given the user's record before it shows. The menu opens one's own
// timetable and home page, made by identifier, through it.
class UserPage {
public:
    virtual ~UserPage() = default;
    virtual void setDictUser(platform::Value user) = 0;
};
