#include "platform/device/LocationManager.h"

namespace platform {

void LocationManager::startUpdatingLocation() { LocationService::shared().follow(this); }

void LocationManager::stopUpdatingLocation() { LocationService::shared().unfollow(this); }

bool LocationManager::isUpdating() const { return LocationService::shared().isFollowed(this); }

void LocationManager::positionDidChange(Coordinate position)
{
    auto old = location_;
    location_ = position;
    if (delegate_) delegate_->locationManagerDidUpdateToLocation(*this, position, old);
}

}  // namespace platform
