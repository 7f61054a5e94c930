/*
 * Shows one lesson's classroom on a map. On CREATE_VIEWS, loadMap makes the location manager,
 * starts it if the service is on, then builds the map, centres it on the lesson's coordinates and
 * drops a titled pin there. The delegate methods below are the map's and the manager's callbacks;
 * any location batch or error stops the manager. The lesson must be set before CREATE_VIEWS, as it
 * is read only then.
 */
#include "campus/ClassRoomMapBoard.h"

#include "platform/net/FormRequest.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/MapAnnotation.h"
#include "platform/ui/MapAnnotationView.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/UISignal.h"

#include <cmath>
#include <limits>

using namespace platform;

const ClassInfo& ClassRoomMapBoard::classInfo()
{
    static const ClassInfo info("ClassRoomMapBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &ClassRoomMapBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &ClassRoomMapBoard::handleUISignal_NaviBar),
                                });
    return info;
}

void ClassRoomMapBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    // The views are built once, on creation; each later appearance only restores the navigation
    // bar.
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("地图");
        loadMap();
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
    }
}

void ClassRoomMapBoard::handleUISignal_NaviBar(UISignal& signal)
{
    if (signal.is(NaviBar::LEFT_TOUCHED()))
        if (auto* s = stack()) s->pop(true);
}

// This screen sends no request.
void ClassRoomMapBoard::handleRequest(FormRequest&) {}

// A text reads as the decimal number it begins with ("31.2N" is 31.2), or 0 ("nan", "inf" and
// "0x10" are no coordinates); either way at the precision the map's record keeps. A number no
// float holds ("1e39", "1e999") is no coordinate either: it would become infinity.
double ClassRoomMapBoard::coordinateOf(const Value& value)
{
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) return 0;
    // The round trip through float drops the digits a double holds beyond a float's: 31.2 comes
    // back as 31.200000762939453.
    return static_cast<double>(static_cast<float>(number));
}

void ClassRoomMapBoard::loadMap()
{
    // The manager must exist before creatLocation starts it; making a new one here replaces any
    // earlier manager.
    locationManager_ = std::make_unique<LocationManager>();
    locationManager_->setDelegate(this);
    locationManager_->setDesiredAccuracy(LocationManager::kAccuracyBest);
    locationManager_->setDistanceFilter(LocationManager::kDistanceFilterNone);
    locationManager_->requestAlwaysAuthorization();
    creatLocation();

    myMapView_ = make<MapView>(Rect{0, 0, MainScreen::bounds().width, view()->height()});
    myMapView_->setDelegate(this);
    myMapView_->setShowsUserLocation(true);
    view()->addSubview(myMapView_);

    // Missing or unreadable coordinates give 0, so such a lesson centres the map at latitude 0,
    // longitude 0.
    const Coordinate classroom{coordinateOf(classRoomDict_["classroomLatitude"]),
                               coordinateOf(classRoomDict_["classroomLongitude"])};
    myMapView_->setRegion(MapRegion{classroom, kSpan, kSpan}, true);
    pin_ = std::make_shared<PointAnnotation>();
    pin_->coordinate = classroom;
    pin_->title = classRoomDict_["classroomName"].toText();
    myMapView_->addAnnotation(pin_);
    // The pin view allows a callout, so selecting the pin shows the classroom name at once.
    myMapView_->selectAnnotation(pin_, true);
}

void ClassRoomMapBoard::creatLocation()
{
    // With location services off, the manager is never started, so neither location callback
    // arrives.
    if (LocationManager::locationServicesEnabled()) locationManager_->startUpdatingLocation();
}

std::shared_ptr<MapAnnotationView> ClassRoomMapBoard::viewForAnnotation(MapView& mapView,
                                                                        const std::shared_ptr<MapAnnotation>& annotation)
{
    // The platform draws its own mark for the user.
    if (!annotation || annotation->isUserLocation()) return nullptr;
    // Pin views are reused by identifier; a reused view of another type is dropped and a new pin
    // view is made.
    auto pinView = std::dynamic_pointer_cast<PinAnnotationView>(mapView.dequeueReusableAnnotationView(kAnnotationIdentifier));
    if (!pinView) pinView = make<PinAnnotationView>(kAnnotationIdentifier);
    pinView->setAnnotation(annotation);
    pinView->setAnimatesDrop(true);
    pinView->setCanShowCallout(true);
    return pinView;
}

void ClassRoomMapBoard::mapViewDidUpdateUserLocation(MapView& mapView, Coordinate)
{
    mapView.selectAnnotation(mapView.userLocationAnnotation(), true);
}

void ClassRoomMapBoard::locationManagerDidUpdateLocations(LocationManager& manager,
                                                          const std::vector<Coordinate>& locations)
{
    // The manager is stopped after any batch, even an empty one, so only the first update is used.
    if (!locations.empty() && myMapView_) myMapView_->setShowsUserLocation(true);
    manager.stopUpdatingLocation();
}

void ClassRoomMapBoard::locationManagerDidFailWithError(LocationManager& manager, const std::string&)
{
    manager.stopUpdatingLocation();
}
