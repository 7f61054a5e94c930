#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A position on the earth in degrees.
struct Coordinate {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const Coordinate&) const = default;
};

// Where this machine is. A desktop has no positioning hardware, so there is no position
// unless a setting (teacher-client --location LAT,LON) or a test gives one; every location
// manager and map view that follows the position hears each one given.
class LocationService {
public:
    static LocationService& shared();

    std::optional<Coordinate> position() const { return position_; }
    // A new position: told to every follower on a later pass of the run loop.
    void setPosition(Coordinate position);
    // No position any more; followers hear nothing until the next one.
    void clearPosition();

    // The device's location services switch and the user's answer to the permission request,
    // both settings here: on and granted unless a test or the command line says otherwise.
    enum class Authorization { Granted, Refused };
    bool servicesEnabled() const { return servicesEnabled_; }
    void setServicesEnabled(bool enabled) { servicesEnabled_ = enabled; }
    Authorization authorization() const { return authorization_; }
    void setAuthorization(Authorization answer) { authorization_ = answer; }
    bool isAuthorized() const { return authorization_ == Authorization::Granted; }

    // "LAT,LON" in decimal degrees, latitude within ±90 and longitude within ±180.
    static std::optional<Coordinate> parse(const std::string& text, std::string* error = nullptr);

    // Who hears the positions while following them.
    class Follower {
    public:
        virtual ~Follower();
        virtual void positionDidChange(Coordinate position) = 0;
    };
    // Following starts with the current position, if any, on a later pass.
    void follow(Follower* follower);
    void unfollow(Follower* follower);
    bool isFollowed(const Follower* follower) const;

    // No position and no followers, services on and granted (tests start clean).
    void reset();

private:
    LocationService() = default;
    void tell(Follower* follower, Coordinate position);

    // Each follower with a token that dies when it stops following, so a position on its way
    // never reaches one that is gone.
    struct Entry {
        Follower* follower;
        std::shared_ptr<bool> alive;
    };
    std::optional<Coordinate> position_;
    std::vector<Entry> followers_;
    bool servicesEnabled_ = true;
    Authorization authorization_ = Authorization::Granted;
};

}  // namespace platform
