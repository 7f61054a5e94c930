#pragma once

#include "core/BaseBoard.h"
#include "platform/base/Value.h"
#include "platform/device/LocationManager.h"
#include "platform/ui/MapView.h"

#include <memory>

namespace platform {
class PointAnnotation;
}

// The map of one lesson's classroom: centred on the classroom, one pin titled with its name and
// the user's own mark. The location manager serves to get one position, then stops; the map
// keeps following the user by itself. Nothing is asked of the server, nothing stored.
class ClassRoomMapBoard : public BaseBoard,
                          public platform::MapViewDelegate,
                          public platform::LocationManagerDelegate {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr double kSpan = 0.003;
    static constexpr const char* kAnnotationIdentifier = "mapAnnotation";

    // The lesson (a scheduled-lesson record); read when the views are built.
    void setClassRoomDict(platform::Value lesson) { classRoomDict_ = std::move(lesson); }
    const platform::Value& classRoomDict() const { return classRoomDict_; }

    platform::MapView* myMapView() const { return myMapView_.get(); }
    platform::LocationManager* locationManager() const { return locationManager_.get(); }
    const std::shared_ptr<platform::PointAnnotation>& pin() const { return pin_; }

    // A coordinate as the record gives it (a number or a text), at single precision, widened.
    static double coordinateOf(const platform::Value& value);

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    void mapViewDidUpdateUserLocation(platform::MapView& mapView, platform::Coordinate location) override;
    std::shared_ptr<platform::MapAnnotationView> viewForAnnotation(
        platform::MapView& mapView, const std::shared_ptr<platform::MapAnnotation>& annotation) override;
    void locationManagerDidUpdateLocations(platform::LocationManager& manager,
                                           const std::vector<platform::Coordinate>& locations) override;
    void locationManagerDidFailWithError(platform::LocationManager& manager, const std::string& error) override;

private:
    void loadMap();
    void creatLocation();

    platform::Value classRoomDict_;
    std::unique_ptr<platform::LocationManager> locationManager_;
    std::shared_ptr<platform::MapView> myMapView_;
    std::shared_ptr<platform::PointAnnotation> pin_;
};
