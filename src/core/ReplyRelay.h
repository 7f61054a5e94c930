#pragma once

#include "platform/net/RequestOwner.h"

#include <functional>
#include <utility>

namespace platform {
class FormRequest;
}

// A request owner of its own, for requests whose replies must reach one handler whatever the
// object that holds it does with its other requests. Its requests end with it.
class ReplyRelay : public platform::RequestOwner {
public:
    explicit ReplyRelay(std::function<void(platform::FormRequest&)> handler) : handler_(std::move(handler)) {}

    void handleRequest(platform::FormRequest& request) override { handler_(request); }

private:
    std::function<void(platform::FormRequest&)> handler_;
};
