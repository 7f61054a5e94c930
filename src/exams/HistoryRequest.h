#pragma once

#include "core/ReplyHandler.h"
#include "platform/base/Value.h"

#include <string>

namespace platform {
class FormRequest;
class RequestOwner;
}  // namespace platform

// The requests of the test and question history screens and how they read their replies.
class HistoryRequest {
public:
    static constexpr int kTag = 9527;

    // The user's id, then the screen's one field when it has one.
    static void send(platform::RequestOwner* owner, const std::string& path);
    static void send(platform::RequestOwner* owner, const std::string& path, const std::string& field,
                     platform::Value value);

    // A failed request (a body that is not a JSON object included) shows the network alert; a
    // failure status shows nothing. Success only for a reply of this tag.
    static ReplyHandler::Reply read(const platform::FormRequest& request);
};
