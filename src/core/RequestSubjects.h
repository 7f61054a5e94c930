#pragma once

#include "platform/base/Value.h"

#include <memory>
#include <vector>

namespace platform {
class FormRequest;
}

// What each running request of a screen was sent for (the note of a delete or praise, the
// lesson of a list), so that its reply acts on that and not on what is selected by then.
class RequestSubjects {
public:
    void track(const std::shared_ptr<platform::FormRequest>& request, int tag, platform::Value subject);
    // The subject of the request, no longer tracked; absent when it was not tracked.
    platform::Value take(const platform::FormRequest& request);
    // Whether a request of the tag for the record with this `id` is still on its way.
    bool underway(int tag, const platform::Value& id) const;
    // Whether a request of the tag, for any record, is still on its way.
    bool underway(int tag) const;
    // Whether a request of any tag for a subject equal to this one is still on its way.
    bool underwayFor(const platform::Value& subject) const;
    // Whether any request of the tag is still tracked.
    bool tracks(int tag) const;

private:
    struct Entry;
    static bool live(const Entry& entry);
    struct Entry {
        std::weak_ptr<platform::FormRequest> request;
        int tag = 0;
        platform::Value subject;
    };
    std::vector<Entry> entries_;
};
