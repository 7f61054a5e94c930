/*
 * Builds the about page and handles its taps through the signal tables in classInfo().
 * CREATE_VIEWS lays out the logo, a version label and a cache row, each of which sends an
 * AboutBoard signal. VERSION asks the update checker about this school's app, while CACHES
 * measures the key-file cache folder. That folder is emptied only after the alert's clear button
 * is pressed, with this board as the alert's delegate.
 */
#include "public/AboutBoard.h"

#include "core/BaseLabel.h"
#include "core/LoginStore.h"
#include "core/QelCheckUpdate.h"
#include "platform/base/KeyFileCache.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Bundle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/SignalButton.h"
#include "platform/ui/SignalScrollView.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "public/SettingRow.h"

#include <cstdio>

using namespace platform;

namespace {

// The platform's codes of this application: the teacher's app, on this system, on a phone.
constexpr int kAppType = 2, kSystemType = 2, kMachineType = 1;
// Compared with the index passed to alertViewClickedButtonAtIndex; only this index empties the
// folder.
constexpr int kClearButton = 1;

std::string megabytes(float size)
{
    char text[64];
    // Two decimals: 3.14159 gives "3.14M"; the 64-byte buffer holds any float printed this way.
    std::snprintf(text, sizeof text, "%.2fM", static_cast<double>(size));
    return text;
}

}  // namespace

const ClassInfo& AboutBoard::classInfo()
{
    // Signals from the screen, the navigation bar and this board's own views are each routed to
    // their handler.
    static const ClassInfo info("AboutBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &AboutBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &AboutBoard::handleUISignal_NaviBar),
                                    handler("AboutBoard", &AboutBoard::handleUISignal_AboutBoard),
                                });
    return info;
}

std::string AboutBoard::CACHES() { return signalName("AboutBoard", "CACHES"); }
std::string AboutBoard::VERSION() { return signalName("AboutBoard", "VERSION"); }

void AboutBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("关于Velmora");
        createViews();
    } else if (signal.is(WILL_APPEAR())) {
        // Runs on each appearance, so the bar is shown again whenever the board returns to view.
        showNavigationBar(true);
    }
}

void AboutBoard::handleUISignal_NaviBar(UISignal& signal)
{
    // Pops only when the board sits on a stack.
    if (signal.is(NaviBar::LEFT_TOUCHED()) && stack()) stack()->pop(true);
}

void AboutBoard::createViews()
{
    const double W = MainScreen::width();
    myScrollView = make<SignalScrollView>(view()->bounds());
    view()->addSubview(myScrollView);

    // Centred: a 100-wide frame starts at half the screen width minus 50.
    auto logo = std::make_shared<ImageView>(Rect{W / 2 - 50, 10, 100, 100});
    logo->setImageNamed("ios120");
    logo->setCornerRadius(50);
    logo->setClipsToBounds(true);
    myScrollView->addSubview(logo);

    auto version = BaseLabel::initLabel("当前版本 V" + Bundle::version(), Font::system(13), Color::rgb(117, 213, 73),
                                        TextAlignment::Center);
    // Placed right under the logo, at the same width and centring.
    version->setFrame({W / 2 - 50, logo->frame().maxY(), 100, 40});
    version->setTapSignal(VERSION());
    myScrollView->addSubview(version);

    // The clear-cache row at a vertical position of 270 in the scroll view.
    btnClearCaches = SettingRow::link(*myScrollView, 270, "清缓存", CACHES());
}

void AboutBoard::handleUISignal_AboutBoard(UISignal& signal)
{
    if (signal.is(CACHES()))
        clearCaches();
    else if (signal.is(VERSION()))
        checkVersion();
}

void AboutBoard::checkVersion()
{
    // The school id comes from the stored login.
    QelCheckUpdate::checkVerBySchoolCode(LoginStore::school()["schoolId"], kAppType, kSystemType, kMachineType);
}

void AboutBoard::clearCaches()
{
    const float size = folderSizeAtPath(KeyFileCache::shared().folderPath());
    // Zero also covers a missing folder, so no alert is shown then.
    if (size == 0) {
        ToastCenter::shared().showMessage("无缓存");
        return;
    }
    // The alert's message is the measured size, such as "2.50M".
    cachesAlert = make<AlertView>("", megabytes(size), "取消",
                                  std::vector<std::string>{"清除"});
    cachesAlert->setDelegate(this);
    cachesAlert->show();
}

void AboutBoard::alertViewClickedButtonAtIndex(AlertView& alert, int index)
{
    // Checks the alert's identity so that other alerts using this delegate do nothing.
    if (&alert == cachesAlert.get() && index == kClearButton)
        removeAllObjectsWithfilePath(KeyFileCache::shared().folderPath());
}
