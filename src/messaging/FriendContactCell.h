#pragma once

#include "messaging/ContactCell.h"

// A row of the friends panel.
class FriendContactCell : public ContactCell {
public:
    using ContactCell::ContactCell;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }
};
