#pragma once

#include "platform/device/Location.h"
#include "platform/ui/View.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class MapAnnotation;
class MapAnnotationView;
class MapView;
class UserLocationAnnotation;

class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;
    virtual void mapViewDidUpdateUserLocation(MapView& mapView, Coordinate location) = 0;
    // The view of an annotation; none: the map's own (for the user's position, its mark).
    virtual std::shared_ptr<MapAnnotationView> viewForAnnotation(MapView&, const std::shared_ptr<MapAnnotation>&)
    {
        return nullptr;
    }
};

// The part of the earth a map shows: its centre and its extent in degrees.
struct MapRegion {
    Coordinate center;
    double latitudeDelta = 0;
    double longitudeDelta = 0;
    bool operator==(const MapRegion&) const = default;
};

// A map. While it shows the user's location (and the user allowed locating) it follows the
// location service and reports each position to its delegate, whether or not it is on screen.
// It draws no tiles: a plain grid around the region's centre, its annotations as pins, the
// selected one's callout and the user's mark. One annotation is selected at a time. The
// delegate is not owned.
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
    // The annotation of the user's position; on the map once a position came.
    const std::shared_ptr<UserLocationAnnotation>& userLocationAnnotation() const { return userAnnotation_; }

    void setRegion(MapRegion region, bool animated);
    const MapRegion& region() const { return region_; }
    // Where a coordinate lies in the view's own coordinates.
    Point pointForCoordinate(Coordinate coordinate) const;

    void addAnnotation(std::shared_ptr<MapAnnotation> annotation);
    void removeAnnotation(const std::shared_ptr<MapAnnotation>& annotation);
    const std::vector<std::shared_ptr<MapAnnotation>>& annotations() const { return annotations_; }
    void selectAnnotation(const std::shared_ptr<MapAnnotation>& annotation, bool animated);
    const std::shared_ptr<MapAnnotation>& selectedAnnotation() const { return selected_; }
    // The view of an annotation on the map; none when its delegate gave none.
    MapAnnotationView* viewForAnnotation(const MapAnnotation& annotation) const;
    // The text of the callout showing; none when no callout is open.
    std::optional<std::string> calloutText() const;

    std::shared_ptr<MapAnnotationView> dequeueReusableAnnotationView(const std::string& identifier);

    void positionDidChange(Coordinate position) override;
    void draw(Painter& painter, Rect dirty) override;

private:
    void drawGrid(Painter& painter) const;
    void drawPin(Painter& painter, Point at) const;
    void drawUserMark(Painter& painter, Point at) const;
    void drawCallout(Painter& painter, Point at, const std::string& text) const;

    MapViewDelegate* delegate_ = nullptr;
    bool showsUserLocation_ = false;
    std::optional<Coordinate> userLocation_;
    std::shared_ptr<UserLocationAnnotation> userAnnotation_;
    MapRegion region_;
    std::vector<std::shared_ptr<MapAnnotation>> annotations_;
    std::map<const MapAnnotation*, std::shared_ptr<MapAnnotationView>> views_;
    std::map<std::string, std::vector<std::shared_ptr<MapAnnotationView>>> pool_;
    std::shared_ptr<MapAnnotation> selected_;
};

}  // namespace platform
