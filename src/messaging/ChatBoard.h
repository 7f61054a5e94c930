#pragma once

#include "core/BaseBoard.h"
#include "platform/base/Value.h"

// The chat with one friend. For now titled with the friend's name, with the back button and
// the friend it was given; the messages come with the messaging feature.
class ChatBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    // The friend: `id` and `nickName` are read.
    void setDictFriend(platform::Value user) { dictFriend_ = std::move(user); }
    const platform::Value& dictFriend() const { return dictFriend_; }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);

private:
    platform::Value dictFriend_;
};
