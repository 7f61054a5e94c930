#pragma once

#include "platform/device/Location.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class LocationManager;

// Every call is optional: a delegate answers what it needs.
class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    // A new position; the one before it, if there was one.
    virtual void locationManagerDidUpdateToLocation(LocationManager&, Coordinate /*newLocation*/,
                                                    std::optional<Coordinate> /*oldLocation*/)
    {
    }
    // The same position as a list of the positions since the last report, newest last.
    virtual void locationManagerDidUpdateLocations(LocationManager&, const std::vector<Coordinate>& /*locations*/) {}
    // No position can be had (permission refused).
    virtual void locationManagerDidFailWithError(LocationManager&, const std::string& /*error*/) {}
};

// Position updates from the location service. The delegate is not owned: its owner keeps the
// manager and goes after it. Started without permission, the manager reports a failure
// instead of positions.
class LocationManager : public LocationService::Follower {
public:
    // The accuracies and distance filter the platform names; this machine gives what it has
    // whatever accuracy is asked.
    static constexpr double kAccuracyBest = -1;
    static constexpr double kDistanceFilterNone = -1;
    static constexpr const char* kDeniedError = "kCLErrorDenied";

    LocationManager();
    ~LocationManager() override;

    static bool locationServicesEnabled() { return LocationService::shared().servicesEnabled(); }

    void setDelegate(LocationManagerDelegate* delegate) { delegate_ = delegate; }
    LocationManagerDelegate* delegate() const { return delegate_; }
    void setDesiredAccuracy(double accuracy) { desiredAccuracy_ = accuracy; }
    double desiredAccuracy() const { return desiredAccuracy_; }
    // Metres a position must move from the last one reported before it is reported.
    void setDistanceFilter(double metres) { distanceFilter_ = metres; }
    double distanceFilter() const { return distanceFilter_; }
    // The answer is the setting's, and comes without a prompt on this machine.
    void requestAlwaysAuthorization() { authorizationRequested_ = true; }
    bool authorizationRequested() const { return authorizationRequested_; }

    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const;
    // Starts since the manager was made, for tests that check it was never started.
    int startCount() const { return startCount_; }
    // The last position told.
    std::optional<Coordinate> location() const { return location_; }

    void positionDidChange(Coordinate position) override;

    // The distance between two positions in metres, on a sphere of the earth's mean radius.
    static double distance(Coordinate a, Coordinate b);

private:
    void reportDenied();

    LocationManagerDelegate* delegate_ = nullptr;
    double desiredAccuracy_ = 0;
    double distanceFilter_ = kDistanceFilterNone;
    bool authorizationRequested_ = false;
    int startCount_ = 0;
    bool failing_ = false;
    std::optional<Coordinate> location_;
    // Dies with the manager, so a failure on its way never reaches one that is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
