#pragma once

#include "platform/device/Location.h"
#include "platform/ui/View.h"

#include <optional>

namespace platform {

class MapView;

class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;
    virtual void mapViewDidUpdateUserLocation(MapView& mapView, Coordinate location) = 0;
};

// A map. While it shows the user's location it follows the location service and reports each
// position to its delegate, whether or not it is on screen. The delegate is not owned.
class MapView : public View, public LocationService::Follower {
public:
    MapView();
    explicit MapView(Rect frame);
    ~MapView() override;

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    void setDelegate(MapViewDelegate* delegate) { delegate_ = delegate; }
    MapViewDelegate* delegate() const { return delegate_; }

    void setShowsUserLocation(bool shows);
    bool showsUserLocation() const { return showsUserLocation_; }
    std::optional<Coordinate> userLocation() const { return userLocation_; }

    void positionDidChange(Coordinate position) override;

private:
    MapViewDelegate* delegate_ = nullptr;
    bool showsUserLocation_ = false;
    std::optional<Coordinate> userLocation_;
};

}  // namespace platform
