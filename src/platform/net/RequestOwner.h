#pragma once

#include <memory>
#include <vector>

namespace platform {

class FormRequest;

// A live request that its owner can cancel.
class Cancellable {
public:
    virtual ~Cancellable() = default;
    virtual void cancel() = 0;
    // Sent and not yet answered.
    virtual bool sending() const = 0;
};

// Something that sends form requests and is called back on each change of their state.
// Its requests are cancelled when it is destroyed, so no callback reaches a dead owner.
class RequestOwner {
public:
    RequestOwner() = default;
    RequestOwner(const RequestOwner&) = delete;
    RequestOwner& operator=(const RequestOwner&) = delete;
    virtual ~RequestOwner();

    virtual void handleRequest(FormRequest& request);
    void cancelAllRequests();
    void trackRequest(const std::shared_ptr<Cancellable>& request);
    // Whether a request it sent is still waiting for its reply.
    bool hasRequestsUnderWay() const;

private:
    std::vector<std::weak_ptr<Cancellable>> requests_;
};

}  // namespace platform
