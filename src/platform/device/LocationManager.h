#pragma once

#include "platform/device/Location.h"

#include <optional>

namespace platform {

class LocationManager;

class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    // A new position; the one before it, if there was one.
    virtual void locationManagerDidUpdateToLocation(LocationManager& manager, Coordinate newLocation,
                                                    std::optional<Coordinate> oldLocation) = 0;
};

// Continuous position updates from the location service. The delegate is not owned: its
// owner keeps the manager and goes after it.
class LocationManager : public LocationService::Follower {
public:
    // The accuracies the platform names; this machine gives what it has whatever is asked.
    static constexpr double kAccuracyBest = -1;

    LocationManager() = default;
    ~LocationManager() override = default;

    void setDelegate(LocationManagerDelegate* delegate) { delegate_ = delegate; }
    LocationManagerDelegate* delegate() const { return delegate_; }
    void setDesiredAccuracy(double accuracy) { desiredAccuracy_ = accuracy; }
    double desiredAccuracy() const { return desiredAccuracy_; }

    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const;
    // The last position told.
    std::optional<Coordinate> location() const { return location_; }

    void positionDidChange(Coordinate position) override;

private:
    LocationManagerDelegate* delegate_ = nullptr;
    double desiredAccuracy_ = 0;
    std::optional<Coordinate> location_;
};

}  // namespace platform
