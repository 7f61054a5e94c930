#include "platform/net/RequestOwner.h"

#include <algorithm>

namespace platform {

RequestOwner::~RequestOwner() { cancelAllRequests(); }

void RequestOwner::handleRequest(FormRequest&) {}

void RequestOwner::cancelAllRequests()
{
    auto requests = std::move(requests_);
    requests_.clear();
    for (auto& weak : requests)
        if (auto request = weak.lock()) request->cancel();
}

void RequestOwner::trackRequest(const std::shared_ptr<Cancellable>& request)
{
    // Forget finished requests as new ones come, so a long-lived owner does not pile them up.
    std::erase_if(requests_, [](const std::weak_ptr<Cancellable>& weak) { return weak.expired(); });
    requests_.push_back(request);
}

bool RequestOwner::hasRequestsUnderWay() const
{
    return std::any_of(requests_.begin(), requests_.end(), [](const std::weak_ptr<Cancellable>& weak) {
        auto request = weak.lock();
        return request && request->sending();
    });
}

}  // namespace platform
