#pragma once

#include "platform/base/Value.h"

#include <memory>
#include <vector>

namespace platform {
class FormRequest;
}

// The record each request in flight acts on, so that its reply acts on that record and not on
// whatever was chosen last.
class PendingRequests {
public:
    void track(const std::shared_ptr<platform::FormRequest>& request, platform::Value subject);
    // The request's record, no longer tracked; absent when it was not tracked.
    platform::Value take(const platform::FormRequest& request);
    // Whether a request of this tag is still on its way.
    bool underway(int tag) const;

private:
    struct Entry {
        std::weak_ptr<platform::FormRequest> request;
        int tag = 0;
        platform::Value subject;
    };
    std::vector<Entry> entries_;
};
