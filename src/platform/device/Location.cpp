/*
 * Keeps the current position and the followers, each paired with a shared token. Positions reach
 * followers through tasks posted to the main run loop that hold only a weak reference to the
 * token, so unfollowing before a task runs destroys the token and drops the delivery. A follower's
 * destructor unfollows it, so a destroyed follower is never called.
 */
#include "platform/device/Location.h"

#include "platform/base/RunLoop.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace platform {

// Erasing the entry here kills its token, so a position already posted for this follower is
// dropped.
LocationService::Follower::~Follower() { LocationService::shared().unfollow(this); }

LocationService& LocationService::shared()
{
    static LocationService* service = new LocationService();   // lives for the process
    return *service;
}

void LocationService::setPosition(Coordinate position)
{
    position_ = position;
    // Each follower gets its own posted task; no follower is called before this returns.
    for (auto& entry : followers_) tell(entry.follower, position);
}

// Tasks already posted still deliver the old position.
void LocationService::clearPosition() { position_.reset(); }

void LocationService::tell(Follower* follower, Coordinate position)
{
    auto it = std::find_if(followers_.begin(), followers_.end(),
                           [&](const Entry& e) { return e.follower == follower; });
    if (it == followers_.end()) return;
    // Only a weak reference is captured; the entry owns the token.
    std::weak_ptr<bool> alive = it->alive;
    RunLoop::main().post([alive, follower, position] {
        if (alive.lock()) follower->positionDidChange(position);
    });
}

void LocationService::follow(Follower* follower)
{
    // A second follow is ignored, so no follower gets two entries and two deliveries of each
    // position.
    if (!follower || isFollowed(follower)) return;
    followers_.push_back({follower, std::make_shared<bool>(true)});
    if (position_) tell(follower, *position_);
}

void LocationService::unfollow(Follower* follower)
{
    auto& list = followers_;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Entry& e) { return e.follower == follower; }),
               list.end());
}

bool LocationService::isFollowed(const Follower* follower) const
{
    const auto& list = followers_;
    return std::any_of(list.begin(), list.end(), [&](const Entry& e) { return e.follower == follower; });
}

void LocationService::reset()
{
    position_.reset();
    // Clearing the entries kills every token, so positions on their way are dropped.
    followers_.clear();
    servicesEnabled_ = true;
    authorization_ = Authorization::Granted;
}

std::optional<Coordinate> LocationService::parse(const std::string& text, std::string* error)
{
    auto fail = [&](const char* why) -> std::optional<Coordinate> {
        if (error) *error = why;
        return std::nullopt;
    };
    auto comma = text.find(',');
    if (comma == std::string::npos) return fail("a position is written LAT,LON");
    // Rejects trailing text ("12abc"), values out of range that set errno ("1e999") and "nan" or
    // "inf"; strtod itself skips leading spaces.
    auto number = [](const std::string& part, double& out) {
        if (part.empty()) return false;
        const char* begin = part.c_str();
        char* end = nullptr;
        errno = 0;
        out = std::strtod(begin, &end);
        return errno == 0 && end == begin + part.size() && std::isfinite(out);
    };
    Coordinate c;
    if (!number(text.substr(0, comma), c.latitude) || !number(text.substr(comma + 1), c.longitude))
        return fail("the latitude and longitude must be decimal numbers");
    // The bounds are inclusive: "90,-180" is accepted, "90.1,0" is not.
    if (std::fabs(c.latitude) > 90 || std::fabs(c.longitude) > 180)
        return fail("the latitude must lie within ±90 and the longitude within ±180");
    return c;
}

}  // namespace platform
