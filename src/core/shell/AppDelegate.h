#pragma once

#include "core/ScreenCastOverlay.h"
#include "platform/device/Application.h"
#include "platform/device/LocationManager.h"
#include "platform/ui/MapView.h"

#include <memory>
#include <optional>

namespace platform {
class Value;
class Window;
}  // namespace platform

class EmojiTable;
class chooseBuildingAndFloor;

// Starts the system and follows its life: the launch wait, the emoji table, the message
// poller, the bar look, the window and its first screen, the own-record refresh, the position
// kept in the login state; the classroom keep-alive while in the background and the check-in
// refresh at every activation. It also holds what the screen-cast flow lays over everything.
class AppDelegate : public platform::ApplicationDelegate,
                    public ScreenCastOverlay,
                    public platform::LocationManagerDelegate,
                    public platform::MapViewDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
public:
    // The delegate of the running application (nullptr before launch).
    static AppDelegate* shared();

    static constexpr double kLaunchWait = 2.0;
    // The picture shown from the start until the first screen comes.
    static constexpr const char* kLaunchImage = "launch_image";
    static constexpr double kKeepAliveTimeout = 600;

    AppDelegate();
    ~AppDelegate() override;

    bool didFinishLaunching() override;
    void didEnterBackground() override;
    void willEnterForeground() override;
    void didBecomeActive() override;
    unsigned supportedInterfaceOrientations() const;

    // The emoji table from the bundle.
    void loadData();
    // The own-record refresh.
    void getUserInfo();
    // The background keep-alive: one classroom keep-alive line.
    void heartbeat();

    void locationManagerDidUpdateToLocation(platform::LocationManager& manager, platform::Coordinate newLocation,
                                            std::optional<platform::Coordinate> oldLocation) override;
    void mapViewDidUpdateUserLocation(platform::MapView& mapView, platform::Coordinate location) override;

    EmojiTable& dictFace() const;

    // The classroom chooser the screen cast laid on the window, if any.
    chooseBuildingAndFloor* chooseView() const;

    platform::LocationManager* locationManager() const { return locationManager_.get(); }
    platform::MapView* mapView() const { return mapView_.get(); }

private:
    void prepareInterface();
    // A window of its own showing the launch picture; it goes when the caller drops it.
    static std::shared_ptr<platform::Window> showLaunchPicture();
    void setNavigationBarLook();
    void showFirstScreen();

    std::unique_ptr<platform::LocationManager> locationManager_;
    std::shared_ptr<platform::MapView> mapView_;
    // Past the launch picture: a window closed during it ends the program unlaunched.
    bool launched_ = false;
};
