#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Responder;
}

// The verification note of a friend or colleague request: the alert with its one text input.
// On "确定" a blank note shows "请输入身份信息" and nothing goes out; any other note goes to
// `send` as typed, spaces and length untouched. An owner that is gone by then is not called.
class FriendRequestAlert {
public:
    static constexpr const char* kBlankTip = "请输入身份信息";
    // What a request without verification carries as its note.
    static constexpr const char* kNoVerification = "lll";

    static void show(std::weak_ptr<platform::Responder> owner, std::function<void(const std::string&)> send);
};
