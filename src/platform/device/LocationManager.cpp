/*
 * Follows the location service while started, drops positions closer than the distance filter to
 * the last one kept, and reports each kept position to the delegate in two calls. Started without
 * authorization, it sets a failing flag and posts a failure instead; stopping clears the flag, and
 * the destructor unfollows.
 */
#include "platform/device/LocationManager.h"

#include "platform/base/RunLoop.h"

#include <cmath>

namespace platform {

namespace {
constexpr double kEarthRadius = 6371000;
constexpr double kRadiansPerDegree = M_PI / 180;
}  // namespace

LocationManager::LocationManager() = default;

LocationManager::~LocationManager() { LocationService::shared().unfollow(this); }

void LocationManager::startUpdatingLocation()
{
    // Counted even when the start is refused.
    ++startCount_;
    if (!LocationService::shared().isAuthorized()) {
        reportDenied();
        return;
    }
    LocationService::shared().follow(this);
}

void LocationManager::stopUpdatingLocation()
{
    failing_ = false;
    LocationService::shared().unfollow(this);
}

// Stays true after a refused start until stopUpdatingLocation().
bool LocationManager::isUpdating() const { return failing_ || LocationService::shared().isFollowed(this); }

// As the platform does, on a later pass: the caller finishes starting first.
void LocationManager::reportDenied()
{
    failing_ = true;
    std::weak_ptr<bool> alive = alive_;
    RunLoop::main().post([alive, this] {
        // A stop before this task runs clears failing_, and a destroyed manager kills alive_;
        // either drops the report.
        if (!alive.lock() || !failing_) return;
        if (delegate_) delegate_->locationManagerDidFailWithError(*this, kDeniedError);
    });
}

void LocationManager::positionDidChange(Coordinate position)
{
    // Measured from the last position kept, so with a filter of 100 m two steps of 60 m report the
    // second, 120 m away; the first position always passes, and a filter of 0 or below passes all.
    if (location_ && distanceFilter_ > 0 && distance(*location_, position) < distanceFilter_) return;
    auto old = location_;
    location_ = position;
    if (!delegate_) return;
    delegate_->locationManagerDidUpdateToLocation(*this, position, old);
    // The delegate may have stopped the manager, or let it go, on the first call.
    if (delegate_) delegate_->locationManagerDidUpdateLocations(*this, {position});
}

double LocationManager::distance(Coordinate a, Coordinate b)
{
    const double lat1 = a.latitude * kRadiansPerDegree, lat2 = b.latitude * kRadiansPerDegree;
    const double dLat = lat2 - lat1, dLon = (b.longitude - a.longitude) * kRadiansPerDegree;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1) * std::cos(lat2) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Haversine formula; the min keeps rounding from pushing the sine above 1 for nearly opposite
    // points. One degree of latitude gives 6371000 × π/180 ≈ 111195 m.
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

}  // namespace platform
