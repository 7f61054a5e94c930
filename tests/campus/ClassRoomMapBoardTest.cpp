/*
 * Tests the classroom map board. open() hands it a lesson whose classroomLatitude,
 * classroomLongitude and classroomName drive the region, the single pin and its callout. The cases
 * show that coordinates are read at float precision. Each unreadable, non-finite, hexadecimal or
 * out-of-float-range value is read as 0. The shared LocationService supplies the user's position,
 * services switch and permission, and TearDown resets it so that no test inherits another's
 * position. A separate MapView test checks how a region maps coordinates to screen points.
 */
#include "campus/CampusHarness.h"

#include "campus/ClassRoomMapBoard.h"
#include "platform/device/Location.h"
#include "platform/ui/MapAnnotation.h"
#include "platform/ui/MapAnnotationView.h"
#include "platform/ui/MapView.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

class ClassRoomMapBoardTest : public CampusHarness {
protected:
    void TearDown() override
    {
        // Reset before the harness tears down, so the next test starts with no position.
        LocationService::shared().reset();
        CampusHarness::TearDown();
    }
    ClassRoomMapBoard& open(Value lesson)
    {
        board_ = make<ClassRoomMapBoard>();
        board_->setClassRoomDict(std::move(lesson));
        showScreen(board_);
        return *board_;
    }
    MapView& map() const { return *board_->myMapView(); }
    // Lets posted location reports run.
    void settle() { pumpFor(20); }

    std::shared_ptr<ClassRoomMapBoard> board_;
};

TEST_F(ClassRoomMapBoardTest, TheRegionAndThePinTakeTheCoordinatesAtSinglePrecision)
{
    struct Case {
        Value latitude, longitude;
        double expectedLatitude, expectedLongitude;
    };
    // "31.2N" is read by its leading number while "N31" gives 0; a plain number such as 121.5 is
    // taken as it is.
    const Case cases[] = {
        {"39.9990123456", "116.326012345", static_cast<float>(39.9990123456), static_cast<float>(116.326012345)},
        {Value(), Value(), 0, 0},
        {"31.2N", 121.5, static_cast<float>(31.2), static_cast<float>(121.5)},
        {"abc", "N31", 0, 0},
        {"nan", "inf", 0, 0},
        {"0x10", "-infinity", 0, 0},
        // Past a float's range: no coordinate either.
        {"1e39", "1e999", 0, 0},
        {Value(-1e300), "-3.5e38", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latitude.toText() + "," + c.longitude.toText());
        Value lesson = Value::dict({{"classroomName", "A101"}});
        if (!c.latitude.isAbsent()) lesson.set("classroomLatitude", c.latitude);
        if (!c.longitude.isAbsent()) lesson.set("classroomLongitude", c.longitude);
        open(lesson);
        const Coordinate expected{c.expectedLatitude, c.expectedLongitude};
        // The region is centred on the coordinate, with a span of 0.003 on both axes.
        EXPECT_EQ(map().region(), (MapRegion{expected, 0.003, 0.003}));
        ASSERT_EQ(map().annotations().size(), 1u);
        EXPECT_EQ(map().annotations()[0]->coordinate, expected);
        EXPECT_EQ(map().annotations()[0]->title, "A101");
        // On open the pin is selected and its callout shows the classroom name.
        EXPECT_EQ(map().selectedAnnotation(), map().annotations()[0]);
        EXPECT_EQ(map().calloutText(), std::optional<std::string>("A101"));
        auto* pin = dynamic_cast<PinAnnotationView*>(map().viewForAnnotation(*map().annotations()[0]));
        ASSERT_NE(pin, nullptr);
        EXPECT_EQ(pin->reuseIdentifier(), "mapAnnotation");
        EXPECT_TRUE(pin->animatesDrop());
        EXPECT_TRUE(pin->canShowCallout());
    }
    // The map board sends no HTTP request.
    EXPECT_TRUE(requestPaths().empty());
}

TEST_F(ClassRoomMapBoardTest, APinWithoutANameOpensNoCallout)
{
    // Without a classroomName the pin is still selected but shows no callout.
    open(Value::dict({{"classroomLatitude", "39.999"}, {"classroomLongitude", "116.326"}}));
    EXPECT_EQ(map().selectedAnnotation(), board_->pin());
    EXPECT_EQ(map().calloutText(), std::nullopt);
}

TEST_F(ClassRoomMapBoardTest, EachUserPositionSelectsTheUsersMarkAndLeavesTheRegion)
{
    // Set before opening, so the first report can arrive once the board is shown.
    LocationService::shared().setPosition({39.9985, 116.3255});
    open(Value::dict({{"classroomLatitude", "39.999"}, {"classroomLongitude", "116.326"}, {"classroomName", "A101"}}));
    const MapRegion region = map().region();
    EXPECT_EQ(map().calloutText(), std::optional<std::string>("A101"));
    ASSERT_TRUE(pumpUntil([&] { return map().userLocation().has_value(); }));
    EXPECT_TRUE(map().selectedAnnotation()->isUserLocation());
    EXPECT_EQ(map().calloutText(), std::optional<std::string>("当前位置"));
    // The user's mark has no custom annotation view.
    EXPECT_EQ(map().viewForAnnotation(*map().userLocationAnnotation()), nullptr);
    // The manager served for one position and stopped.
    EXPECT_EQ(board_->locationManager()->startCount(), 1);
    EXPECT_FALSE(board_->locationManager()->isUpdating());

    // After the pin is reselected, a new position selects the user's mark again but leaves the
    // region unchanged.
    map().selectAnnotation(board_->pin(), false);
    LocationService::shared().setPosition({39.9987, 116.3257});
    ASSERT_TRUE(pumpUntil([&] { return map().userLocation() == Coordinate{39.9987, 116.3257}; }));
    EXPECT_TRUE(map().selectedAnnotation()->isUserLocation());
    EXPECT_EQ(map().region(), region);
}

TEST_F(ClassRoomMapBoardTest, WithoutServicesOrPermissionOnlyThePinShows)
{
    for (bool servicesOff : {true, false}) {
        SCOPED_TRACE(servicesOff ? "services off" : "permission refused");
        LocationService::shared().reset();
        LocationService::shared().setPosition({39.9985, 116.3255});
        if (servicesOff)
            LocationService::shared().setServicesEnabled(false);
        else
            LocationService::shared().setAuthorization(LocationService::Authorization::Refused);
        open(Value::dict({{"classroomLatitude", "39.999"}, {"classroomLongitude", "116.326"}, {"classroomName", "A101"}}));
        settle();
        // With services off the manager never starts; with permission refused it starts once.
        // Authorization is asked for in both cases.
        EXPECT_EQ(board_->locationManager()->startCount(), servicesOff ? 0 : 1);
        EXPECT_TRUE(board_->locationManager()->authorizationRequested());
        EXPECT_FALSE(board_->locationManager()->isUpdating());
        EXPECT_FALSE(map().userLocation().has_value());
        EXPECT_EQ(map().selectedAnnotation(), board_->pin());
        EXPECT_EQ(map().calloutText(), std::optional<std::string>("A101"));
    }
}

TEST(MapViewTest, CoordinatesMapToPointsAcrossTheSpan)
{
    auto map = make<MapView>(Rect{0, 0, 320, 480});
    // Latitude span 0.004 over 480 points and longitude span 0.002 over 320 points. For (30.001,
    // 120.0005): y = 240 − 0.001/0.004·480 = 120 and x = 160 + 0.0005/0.002·320 = 240.
    map->setRegion(MapRegion{{30, 120}, 0.004, 0.002}, false);
    struct Case {
        Coordinate coordinate;
        Point point;
    };
    const Case cases[] = {
        {{30, 120}, {160, 240}},       {{30.002, 120}, {160, 0}},     {{29.998, 120}, {160, 480}},
        {{30, 119.999}, {0, 240}},     {{30, 120.001}, {320, 240}},   {{30.001, 120.0005}, {240, 120}},
    };
    for (const Case& c : cases) {
        Point p = map->pointForCoordinate(c.coordinate);
        EXPECT_NEAR(p.x, c.point.x, 1e-6) << c.coordinate.latitude << "," << c.coordinate.longitude;
        EXPECT_NEAR(p.y, c.point.y, 1e-6) << c.coordinate.latitude << "," << c.coordinate.longitude;
    }
}

}  // namespace
