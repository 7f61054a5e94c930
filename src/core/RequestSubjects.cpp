/*
 * Records, for each running request, the tag and the subject it was sent for. track adds an entry
 * and take removes it when the reply arrives. The underway queries count only entries whose
 * request still exists and is Started or Ready. Entries hold weak references, so requests that are
 * gone are pruned on every track.
 */
#include "core/RequestSubjects.h"

#include "platform/net/FormRequest.h"

#include <algorithm>

using namespace platform;

void RequestSubjects::track(const std::shared_ptr<FormRequest>& request, int tag, Value subject)
{
    // Pruning here stops the list growing with requests that ended without take ever being called
    // for them.
    std::erase_if(entries_, [](const Entry& e) { return e.request.expired(); });
    // A null request is not tracked, though the pruning still runs.
    if (request) entries_.push_back({request, tag, std::move(subject)});
}

Value RequestSubjects::take(const FormRequest& request)
{
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        // Matches by address; an expired entry locks to null, which never equals a live request.
        if (it->request.lock().get() != &request) continue;
        Value subject = it->subject;
        entries_.erase(it);
        return subject;
    }
    return Value();
}

bool RequestSubjects::live(const Entry& entry)
{
    auto request = entry.request.lock();
    // A request in any other state no longer counts as on its way, even while its entry remains.
    return request && (request->state() == FormRequest::State::Started || request->state() == FormRequest::State::Ready);
}

bool RequestSubjects::underway(int tag, const Value& id) const
{
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        // The two ids are compared through toInt.
        return e.tag == tag && live(e) && e.subject["id"].toInt() == id.toInt();
    });
}

bool RequestSubjects::underway(int tag) const
{
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.tag == tag && live(e); });
}

bool RequestSubjects::underwayFor(const Value& subject) const
{
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return live(e) && e.subject == subject; });
}

bool RequestSubjects::tracks(int tag) const
{
    // Unlike underway, this counts an entry whose request still exists in any state, such as one
    // finished but not yet taken.
    return std::any_of(entries_.begin(), entries_.end(),
                       [tag](const Entry& e) { return e.tag == tag && !e.request.expired(); });
}
