#pragma once

#include "platform/base/Value.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

struct Notice {
    std::string name;
    Value object;
    Value userInfo;
};

// Named local notifications, delivered at once on the posting (user-interface) thread.
// One handler per observer and name; observers remove themselves when they are destroyed
// (screens and models do so in their destructors), after which they are never called.
class NoticeCenter {
public:
    static NoticeCenter& shared();

    // Replaces the observer's earlier handler for the same name.
    void addObserver(const void* observer, const std::string& name, std::function<void(const Notice&)> handler);
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const std::string& name);
    void post(const std::string& name, Value object = Value(), Value userInfo = Value());
    bool isObserving(const void* observer, const std::string& name) const;

private:
    struct Registration {
        const void* observer;
        std::string name;
        std::shared_ptr<std::function<void(const Notice&)>> handler;
        uint64_t generation;
    };
    std::vector<Registration> registrations_;
    uint64_t generation_ = 0;
};

}  // namespace platform
