/*
 * Checks how device facts come from settings text: the position as "latitude,longitude", the
 * carrier as a name with an optional code after a colon, and the Wi-Fi state as a word or a
 * six-part address. Positions set on the shared LocationService reach LocationManager and MapView
 * delegates only when the main run loop runs its pending work. Each test resets the run loop, the
 * location service, DeviceInfo and WifiInfo before and after, since all of them hold process-wide
 * state.
 */
#include "platform/base/RunLoop.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/LocationManager.h"
#include "platform/device/WifiInfo.h"
#include "platform/ui/MapView.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

class DeviceSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::main().reset(true);
        LocationService::shared().reset();
        DeviceInfo::reset();
        WifiInfo::reset();
    }
    void TearDown() override { SetUp(); }
};

// Requires both the parsed value and the error to agree with the expectation: an error message
// exactly when parsing fails, and none when it succeeds.
void checkPosition(const std::string& text, std::optional<Coordinate> expected)
{
    std::string error;
    auto parsed = LocationService::parse(text, &error);
    EXPECT_EQ(parsed, expected) << text;
    EXPECT_EQ(error.empty(), expected.has_value()) << text;
}

TEST_F(DeviceSettingsTest, PositionSettingIsLatitudeCommaLongitude)
{
    checkPosition("39.99942,116.338022", Coordinate{39.99942, 116.338022});
    checkPosition("-33.5,-70", Coordinate{-33.5, -70});
    // Rejected in turn: a single number, words, junk after a number, a latitude above 90, a
    // longitude above 180, and two empty fields.
    checkPosition("39.9", std::nullopt);
    checkPosition("north,east", std::nullopt);
    checkPosition("39.9x,116", std::nullopt);
    checkPosition("91,0", std::nullopt);
    checkPosition("0,180.5", std::nullopt);
    checkPosition(",", std::nullopt);
}

// Keeps, in arrival order, what both kinds of follower hear; olds holds the previous position
// handed to the manager's delegate alongside each new one.
class Recorder : public LocationManagerDelegate, public MapViewDelegate {
public:
    void locationManagerDidUpdateToLocation(LocationManager&, Coordinate now, std::optional<Coordinate> old) override
    {
        managerHeard.push_back(now);
        olds.push_back(old);
    }
    void mapViewDidUpdateUserLocation(MapView&, Coordinate now) override { mapHeard.push_back(now); }
    std::vector<Coordinate> managerHeard, mapHeard;
    std::vector<std::optional<Coordinate>> olds;
};

TEST_F(DeviceSettingsTest, NoPositionUntilOneIsGivenThenEveryFollowerHearsIt)
{
    Recorder recorder;
    LocationManager manager;
    manager.setDelegate(&recorder);
    manager.startUpdatingLocation();
    auto map = std::make_shared<MapView>(Rect{});
    map->setDelegate(&recorder);
    map->setShowsUserLocation(true);
    // Running pending work before any position is set shows that following alone delivers nothing.
    RunLoop::main().runPending();
    EXPECT_TRUE(recorder.managerHeard.empty());
    EXPECT_TRUE(recorder.mapHeard.empty());

    LocationService::shared().setPosition({30.5, 120.25});
    EXPECT_TRUE(recorder.managerHeard.empty());   // told on a later pass, never inline
    RunLoop::main().runPending();
    LocationService::shared().setPosition({30.75, 120.5});
    RunLoop::main().runPending();
    ASSERT_EQ(recorder.managerHeard.size(), 2u);
    EXPECT_EQ(recorder.managerHeard[1], (Coordinate{30.75, 120.5}));
    // The first update has no previous position; the second carries the first as its old one.
    EXPECT_EQ(recorder.olds[0], std::nullopt);
    EXPECT_EQ(recorder.olds[1], (Coordinate{30.5, 120.25}));
    // The map, showing the user location, hears both positions as well.
    EXPECT_EQ(recorder.mapHeard.size(), 2u);

    manager.stopUpdatingLocation();
    map.reset();   // a position on its way never reaches a map that is gone
    LocationService::shared().setPosition({1, 2});
    RunLoop::main().runPending();
    // After the manager stops and the map is released, the third position reaches neither.
    EXPECT_EQ(recorder.managerHeard.size(), 2u);
    EXPECT_EQ(recorder.mapHeard.size(), 2u);
}

TEST_F(DeviceSettingsTest, FollowingStartsWithTheKnownPosition)
{
    // The position is known before following starts, so starting delivers it on the next pass with
    // no later setPosition.
    LocationService::shared().setPosition({39.9, 116.3});
    Recorder recorder;
    LocationManager manager;
    manager.setDelegate(&recorder);
    manager.startUpdatingLocation();
    RunLoop::main().runPending();
    ASSERT_EQ(recorder.managerHeard.size(), 1u);
    EXPECT_EQ(manager.location(), (Coordinate{39.9, 116.3}));
}

TEST_F(DeviceSettingsTest, DesktopDefaultsAreNoPhoneNoSimNoWifi)
{
    // With nothing configured, the model name is not a phone's, there is no carrier, and there is
    // no Wi-Fi interface or network info.
    EXPECT_NE(DeviceInfo::modelName(), "iPhone");
    EXPECT_EQ(DeviceInfo::subscriberCarrier(), std::nullopt);
    EXPECT_TRUE(WifiInfo::supportedInterfaces().empty());
    EXPECT_EQ(WifiInfo::currentNetworkInfo("en0"), std::nullopt);
}

TEST_F(DeviceSettingsTest, CarrierSettingWithAndWithoutNetworkCode)
{
    // A carrier setting is the name, optionally followed by a colon and the network code; an empty
    // name before the colon is rejected.
    auto withCode = DeviceInfo::parseCarrier("中国移动:00");
    ASSERT_TRUE(withCode);
    EXPECT_EQ(withCode->carrierName, "中国移动");
    EXPECT_EQ(withCode->mobileNetworkCode, "00");
    auto withoutCode = DeviceInfo::parseCarrier("Carrier");
    ASSERT_TRUE(withoutCode);
    EXPECT_EQ(withoutCode->mobileNetworkCode, std::nullopt);
    EXPECT_FALSE(DeviceInfo::parseCarrier(":46"));
}

TEST_F(DeviceSettingsTest, WifiSettingGivesTheThreeStates)
{
    // "no-bssid" gives an interface en0 whose info is a dictionary without BSSID, an address gives
    // that BSSID as written, and "none" leaves no interface.
    ASSERT_TRUE(WifiInfo::configure("no-bssid"));
    ASSERT_EQ(WifiInfo::supportedInterfaces(), std::vector<std::string>{"en0"});
    auto info = WifiInfo::currentNetworkInfo("en0");
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->isDict());
    EXPECT_FALSE(info->has("BSSID"));

    ASSERT_TRUE(WifiInfo::configure("0:b0:c6:1c:fb:9"));
    EXPECT_EQ(WifiInfo::currentNetworkInfo("en0")->get("BSSID").toText(), "0:b0:c6:1c:fb:9");
    // Only en0 exists, so any other interface name yields nothing.
    EXPECT_EQ(WifiInfo::currentNetworkInfo("wlan0"), std::nullopt);

    ASSERT_TRUE(WifiInfo::configure("none"));
    EXPECT_TRUE(WifiInfo::supportedInterfaces().empty());

    // Rejected: empty text, five or seven parts, a three-digit part, a non-hex digit and an empty
    // part; single-digit parts, as in the accepted address, are fine.
    for (const char* bad : {"", "0:b0:c6:1c:fb", "0:b0:c6:1c:fb:9:1", "0:b0:c6:1c:fb:999", "g0:b0:c6:1c:fb:9", "0::c6:1c:fb:9"})
        EXPECT_FALSE(WifiInfo::configure(bad)) << bad;
    // After the rejected settings the state is NoInterface, the same state "none" gave.
    EXPECT_EQ(WifiInfo::state(), WifiInfo::State::NoInterface);
}

}  // namespace
