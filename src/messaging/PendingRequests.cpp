/*
 * Maps each live request to its tag and the record its reply should act on: track adds an entry,
 * take hands that record back and drops it, and underway asks about a tag.
 */
#include "messaging/PendingRequests.h"

#include "platform/net/FormRequest.h"

#include <algorithm>

using namespace platform;

void PendingRequests::track(const std::shared_ptr<FormRequest>& request, Value subject)
{
    if (!request) return;
    // Entries hold their requests weakly, so those already destroyed are swept here before the new
    // one is added.
    std::erase_if(entries_, [](const Entry& e) { return e.request.expired(); });
    entries_.push_back({request, request->tag(), std::move(subject)});
}

Value PendingRequests::take(const FormRequest& request)
{
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->request.lock().get() != &request) continue;
        Value subject = it->subject;
        entries_.erase(it);
        return subject;
    }
    return Value();
}

bool PendingRequests::underway(int tag) const
{
    return std::any_of(entries_.begin(), entries_.end(), [tag](const Entry& e) {
        auto request = e.request.lock();
        return e.tag == tag && request && request->sending();
    });
}
