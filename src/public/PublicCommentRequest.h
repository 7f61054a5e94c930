#pragma once

#include "platform/base/Value.h"

#include <string>

namespace platform {
class RequestOwner;
}

// A comment on a public-account message, as the message lists send it: the text as typed.
class PublicCommentRequest {
public:
    static constexpr const char* kPath = "app/publicorg/add_public_org_msg_comment.action";
    static constexpr int kTag = 9528;

    static void send(platform::RequestOwner* owner, const platform::Value& message, const std::string& text);
};
