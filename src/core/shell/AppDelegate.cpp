#include "core/shell/AppDelegate.h"

#include "campus/chooseBuildingAndFloor.h"
#include "core/EmojiTable.h"
#include "core/LoginStore.h"
#include "core/shell/MainBoard.h"
#include "core/shell/MainInterface.h"
#include "core/shell/ShellNavigation.h"
#include "core/OwnUserRecord.h"
#include "core/ReplyEnvelope.h"
#include "core/SecretMask.h"
#include "core/shell/StyleSheetFont.h"
#include "core/SocketData.h"
#include "messaging/MessageRequest.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UrlOpener.h"
#include "platform/net/JsonWebClient.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "views/login/ChooseRulerBoard.h"

using namespace platform;

AppDelegate* AppDelegate::shared() { return dynamic_cast<AppDelegate*>(Application::shared().delegate()); }

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate()
{
    if (mapView_) mapView_->setDelegate(nullptr);
    if (locationManager_) locationManager_->setDelegate(nullptr);
}

EmojiTable& AppDelegate::dictFace() const { return EmojiTable::shared(); }

chooseBuildingAndFloor* AppDelegate::chooseView() const { return dynamic_cast<chooseBuildingAndFloor*>(chooser()); }

// What the interface layer needs before any screen: the tab bars' font reader, the screens
// made by identifier and where screens open beyond their own stacks.
void AppDelegate::prepareInterface()
{
    StyleSheetFont::install();
    MainInterface::registerScreens();
    ShellNavigation::install();
    // What cannot be handed to the desktop's opener is told to the user, not just logged.
    UrlOpener::setFailureReporter([](const std::string& message) { ToastCenter::shared().showMessage(message); });
}

bool AppDelegate::didFinishLaunching()
{
    prepareInterface();
    // The launch picture stays up meanwhile: drawn before the wait, in a window that can be
    // closed during it. The application's window comes in front of it and it goes.
    std::shared_ptr<Window> launchWindow = showLaunchPicture();
    RunLoop::main().waitShowing(seconds(kLaunchWait));
    // Closed during the picture: the program ends now, having asked nobody anything.
    if (RunLoop::main().stopping()) return false;
    launched_ = true;
    loadData();
    MessageRequest::sharedInstance()->setModel(false);
    setNavigationBarLook();
    setWindow(std::make_shared<Window>(MainScreen::bounds()));
    showFirstScreen();
    window()->setBackgroundColor(Color::rgb(255, 0, 0));
    window()->makeKeyAndVisible();
    // The first screen may have laid the cast button before its own view went in.
    bringCastButtonToFront();

    locationManager_ = std::make_unique<LocationManager>();
    locationManager_->setDelegate(this);
    locationManager_->setDesiredAccuracy(LocationManager::kAccuracyBest);
    locationManager_->startUpdatingLocation();
    // Never shown: it only reports the user's position.
    mapView_ = make<MapView>(Rect{});
    mapView_->setDelegate(this);
    mapView_->setShowsUserLocation(true);
    return true;
}

std::shared_ptr<Window> AppDelegate::showLaunchPicture()
{
    auto launchWindow = std::make_shared<Window>(MainScreen::bounds());
    auto picture = make<ImageView>(launchWindow->bounds());
    picture->setImage(Image::named(kLaunchImage));
    picture->setAutoresizingMask(FlexibleSize);
    launchWindow->addSubview(picture);
    launchWindow->makeKeyAndVisible();
    return launchWindow;
}

void AppDelegate::loadData() { EmojiTable::shared() = EmojiTable::fromBundle(); }

void AppDelegate::setNavigationBarLook()
{
    NaviBar::Look& look = NaviBar::appearance();
    look.titleColor = Color::white();
    look.backgroundImage = Image::named("navi_bg")->stretchable(1, 0);
    NaviBar::refreshAll();
}

void AppDelegate::showFirstScreen()
{
    std::shared_ptr<ViewController> first;
    if (LoginStore::hasLogin()) {
        getUserInfo();
        first = MainBoard::sharedInstance();
    } else {
        first = make<ChooseRulerBoard>();
    }
    window()->setRootViewController(make<BoardStack>("root", first));
}

// The stored record is replaced only by a usable one; a failure keeps it, silently.
void AppDelegate::getUserInfo()
{
    OwnUserRecord own = OwnUserRecord::read();
    JsonWebClient client;
    client.setHeader("sessionId", own.sessionId().toText());
    Value parameters = Value::dict({{"id", own.id()}});
    std::string address = LoginStore::schoolServiceURL() + "app/user/get_myself_user_info.action";
    debugLog("own record refresh: %s", SecretMask::addressText(address).c_str());
    client.post(
        shared_from_this(), address, parameters,
        [](const Value& reply) {
            ReplyEnvelope envelope(reply);
            debugLog("own record refresh: %s", JsonCodec::serialize(SecretMask::masked(reply)).c_str());
            if (envelope.statusText() == "0") LoginStore::refreshOwnRecord(envelope.result());
        },
        [](const std::string& error) { debugLog("own record refresh failed: %s", error.c_str()); });
}

void AppDelegate::locationManagerDidUpdateToLocation(LocationManager&, Coordinate newLocation, std::optional<Coordinate>)
{
    LoginStore::setLocation(newLocation.latitude, newLocation.longitude);
}

void AppDelegate::mapViewDidUpdateUserLocation(MapView&, Coordinate location)
{
    LoginStore::setLocation(location.latitude, location.longitude);
    debugLog("latitude %f longitude %f", location.latitude, location.longitude);
}

void AppDelegate::didEnterBackground()
{
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    bool accepted = Application::shared().setKeepAliveTimeout(kKeepAliveTimeout, [weak] {
        if (auto self = weak.lock()) self->heartbeat();
    });
    if (accepted) debugLog("backgrounding accepted");
}

void AppDelegate::heartbeat() { SocketData::sharedInstance().keeplive(); }

void AppDelegate::willEnterForeground() { Application::shared().clearKeepAliveTimeout(); }

void AppDelegate::didBecomeActive()
{
    if (launched_) MainBoard::sharedInstance()->getSignTime();
}

unsigned AppDelegate::supportedInterfaceOrientations() const { return OrientationAll; }
