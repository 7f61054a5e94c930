#include "core/RequestSubjects.h"

#include "platform/net/FormRequest.h"

#include <algorithm>

using namespace platform;

void RequestSubjects::track(const std::shared_ptr<FormRequest>& request, int tag, Value subject)
{
    std::erase_if(entries_, [](const Entry& e) { return e.request.expired(); });
    if (request) entries_.push_back({request, tag, std::move(subject)});
}

Value RequestSubjects::take(const FormRequest& request)
{
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->request.lock().get() != &request) continue;
        Value subject = it->subject;
        entries_.erase(it);
        return subject;
    }
    return Value();
}

bool RequestSubjects::underway(int tag, const Value& id) const
{
    for (const Entry& e : entries_) {
        auto request = e.request.lock();
        if (!request || e.tag != tag) continue;
        bool live = request->state() == FormRequest::State::Started || request->state() == FormRequest::State::Ready;
        if (live && e.subject["id"].toInt() == id.toInt()) return true;
    }
    return false;
}

bool RequestSubjects::tracks(int tag) const
{
    return std::any_of(entries_.begin(), entries_.end(),
                       [tag](const Entry& e) { return e.tag == tag && !e.request.expired(); });
}
