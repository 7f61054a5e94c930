#pragma once

#include "core/BaseBoard.h"
#include "platform/base/Value.h"

// A user's home page. For now it keeps what its opener gives it (the user, the page mode and,
// for a friend request, the conversation row) and shows the back button; the page itself comes
// with the people feature.
class StudentHomePageBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void setDictUser(platform::Value user) { dictUser_ = std::move(user); }
    const platform::Value& dictUser() const { return dictUser_; }
    // 1 a friend, 2 an incoming friend request, 3 not a friend.
    void setType(int type) { type_ = type; }
    int type() const { return type_; }
    // The conversation row of a friend request.
    void setDictMessage(platform::Value row) { dictMessage_ = std::move(row); }
    const platform::Value& dictMessage() const { return dictMessage_; }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);

private:
    platform::Value dictUser_;
    platform::Value dictMessage_;
    int type_ = 0;
};
