/*
 * Keeps one list of registrations, each an observer, a name, a shared handler and a generation
 * that increases with every addition; post snapshots the matching ones and calls each only while
 * its generation is still listed.
 */
#include "platform/base/NoticeCenter.h"

#include <algorithm>

namespace platform {

NoticeCenter& NoticeCenter::shared()
{
    static NoticeCenter* center = new NoticeCenter();
    return *center;
}

void NoticeCenter::addObserver(const void* observer, const std::string& name,
                               std::function<void(const Notice&)> handler)
{
    // Removing first keeps one handler per observer and name; the replacement's fresh generation
    // keeps a post already under way from calling it.
    removeObserver(observer, name);
    registrations_.push_back(
        {observer, name, std::make_shared<std::function<void(const Notice&)>>(std::move(handler)), ++generation_});
}

void NoticeCenter::removeObserver(const void* observer)
{
    std::erase_if(registrations_, [&](const Registration& r) { return r.observer == observer; });
}

void NoticeCenter::removeObserver(const void* observer, const std::string& name)
{
    std::erase_if(registrations_, [&](const Registration& r) { return r.observer == observer && r.name == name; });
}

bool NoticeCenter::isObserving(const void* observer, const std::string& name) const
{
    return std::any_of(registrations_.begin(), registrations_.end(),
                       [&](const Registration& r) { return r.observer == observer && r.name == name; });
}

void NoticeCenter::post(const std::string& name, Value object, Value userInfo)
{
    Notice notice{name, std::move(object), std::move(userInfo)};
    // Handlers may add or remove observers; deliver to those registered now and still present.
    std::vector<Registration> targets;
    for (const auto& r : registrations_)
        if (r.name == name) targets.push_back(r);
    // The copies share each handler, so a registration removed during its own call does not
    // destroy the function still running.
    for (const auto& target : targets) {
        bool stillThere = std::any_of(registrations_.begin(), registrations_.end(), [&](const Registration& r) {
            return r.generation == target.generation;
        });
        if (stillThere) (*target.handler)(notice);
    }
}

}  // namespace platform
