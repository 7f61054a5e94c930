/*
 * Implements the shared screen base. Its signal table routes BaseBoard, ScreenBoard and NaviBar
 * signals to three handlers, and the menu signals push or open screens on the main stack.
 * showMenuBtn installs the single cast button on the window the first time a screen with a login
 * value asks. The tab helpers size the tab bar and the router's view, then move the current tab
 * screen below the status and navigation bars. keepAlive and letGo hold and release the screen
 * through a run-loop perform keyed by a reason string.
 */
#include "core/BaseBoard.h"

#include "core/ClassroomChooser.h"
#include "core/LoginStore.h"
#include "core/Navigation.h"
#include "core/ReplyRelay.h"
#include "core/ScreenCastOverlay.h"
#include "core/SingalLetonButton.h"
#include "core/TabbarRules.h"
#include "core/UserPage.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/InterfaceResource.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SignalScrollView.h"
#include "platform/ui/TabRouter.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/Window.h"

#include <algorithm>

using namespace platform;

const ClassInfo& BaseBoard::classInfo()
{
    static const ClassInfo info("BaseBoard", &ScreenBoard::classInfo(),
                                {
                                    handler("BaseBoard", &BaseBoard::handleUISignal_BaseBoard),
                                    handler("ScreenBoard", &BaseBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &BaseBoard::handleUISignal_NaviBar),
                                });
    return info;
}

std::string BaseBoard::HIDE_POPUP() { return signalName("BaseBoard", "HIDE_POPUP"); }
std::string BaseBoard::PANEL() { return signalName("BaseBoard", "PANEL"); }
std::string BaseBoard::MY_INFO() { return signalName("BaseBoard", "MY_INFO"); }
std::string BaseBoard::MY_CLASS() { return signalName("BaseBoard", "MY_CLASS"); }
std::string BaseBoard::SETTING() { return signalName("BaseBoard", "SETTING"); }
std::string BaseBoard::LISTEN_OFF() { return signalName("BaseBoard", "LISTEN_OFF"); }
std::string BaseBoard::HISTORY_TEST() { return signalName("BaseBoard", "HISTORY_TEST"); }
std::string BaseBoard::HISTORY_QUESTION() { return signalName("BaseBoard", "HISTORY_QUESTION"); }
std::string BaseBoard::MY_CENTER() { return signalName("BaseBoard", "MY_CENTER"); }
std::string BaseBoard::MY_CHECKIN() { return signalName("BaseBoard", "MY_CHECKIN"); }
std::string BaseBoard::MY_NOTE() { return signalName("BaseBoard", "MY_NOTE"); }

// The relay is a member, so it is destroyed with the board and the captured this never outlives
// it.
BaseBoard::BaseBoard()
    : castReplies_(std::make_unique<ReplyRelay>([this](FormRequest& request) { handleCastReply(request); }))
{
}

BaseBoard::~BaseBoard()
{
    if (popupView_) popupView_->removeFromSuperview();
}

void BaseBoard::showNaviBar()
{
    setExtendsUnderBars(false);
    view()->setBackgroundColor(Color::rgb(242, 242, 242));
    view()->setOpaque(true);
    NaviBar::appearance().titleColor = Color::white();
    // The colour goes on the shared appearance, so it reaches every bar and not only this
    // screen's.
    NaviBar::refreshAll();
    showMenuBtn();
}

void BaseBoard::showBackBtn() { showBarButton(BarSide::Left, BarButton::image("navi_back")); }

void BaseBoard::showMenuBtn()
{
    // Any stored value counts, also the false a log-out leaves.
    if (!LoginStore::hasLoginValue()) return;
    ScreenCastOverlay* app = ScreenCastOverlay::shared();
    if (!app) return;
    const auto& button = SingalLetonButton::shareInstance();
    // Only the first screen to find no button installs it and keeps it in btnAirPlay_; later
    // screens reuse the installed one and leave their btnAirPlay_ null. On a 375-point-wide screen
    // the frame starts at x 270.
    if (!app->btn()) {
        app->setBtn(button);
        btnAirPlay_ = button;
        button->setBackgroundColor(Color::clear());
        button->setFrame({MainScreen::width() - 105, 30, 30, 28});
        button->setImageNamed("btnAirPlay", StateNormal);
        button->setImageNamed("btnAirPlay_select", StateSelected);
        // With no window, the button is recorded but not shown.
        if (Window* window = app->window()) window->addSubview(std::static_pointer_cast<View>(button));
    }
    laysCastButton_ = true;
    // Presses go to a screen the user sees: this one, whenever the earlier ones are out of sight.
    button->addScreen(this);
    // A chooser whose screen is gone answers here.
    if (auto* chooser = dynamic_cast<ClassroomChooser*>(app->chooser()); chooser && !chooser->deledate())
        chooser->setDeledate(this);
    app->bringCastButtonToFront();
}

void BaseBoard::viewDidAppear(bool animated)
{
    ScreenBoard::viewDidAppear(animated);
    // Screens that never laid the button leave the window's order alone.
    if (!laysCastButton_) return;
    if (ScreenCastOverlay* app = ScreenCastOverlay::shared()) app->bringCastButtonToFront();
}

void BaseBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    ScreenBoard::handleUISignal_ScreenBoard(signal);
    // A screen on its way out closes its menu.
    if (signal.is(WILL_DISAPPEAR())) removePopup();
}

void BaseBoard::handleUISignal_NaviBar(UISignal& signal)
{
    if (signal.is(NaviBar::LEFT_TOUCHED())) {
        if (auto* s = stack()) s->pop(true);
    } else if (signal.is(NaviBar::RIGHT_TOUCHED())) {
        showPopupMenu();
    }
}

void BaseBoard::handleUISignal_BaseBoard(UISignal& signal)
{
    if (signal.is(HIDE_POPUP())) {
        removePopup();
    } else if (signal.is(MY_INFO())) {
        // A board the resource cannot make is null, and pushOnMainStack skips it.
        pushOnMainStack(InterfaceResource::main().instantiate("UserInfoBoard"));
    } else if (signal.is(MY_CLASS())) {
        openOwnPage("CurriculumBoard");
    } else if (signal.is(SETTING())) {
        pushOnMainStack(InterfaceResource::main().instantiate("SettingBoard"));
    } else if (signal.is(LISTEN_OFF())) {
        Navigation::leaveClass();
    } else if (signal.is(HISTORY_TEST())) {
        pushOnMainStack(InterfaceResource::main().instantiate("HistoryTestBoard"));
    } else if (signal.is(HISTORY_QUESTION())) {
        pushOnMainStack(InterfaceResource::main().instantiate("HistoryQuestionBoard"));
    } else if (signal.is(MY_CENTER())) {
        pushOnMainStack(InterfaceResource::main().instantiate("PersonalCenterViewController"));
    } else if (signal.is(MY_CHECKIN())) {
        pushOnMainStack(InterfaceResource::main().instantiate("MyCheckinBoard"));
    } else if (signal.is(MY_NOTE())) {
        openOwnPage("StudentHomePageBoard");
    }
}

// One's own timetable or home page: the signed-in record as the user (no page mode).
void BaseBoard::openOwnPage(const std::string& identifier)
{
    auto page = InterfaceResource::main().instantiate(identifier);
    auto* userPage = dynamic_cast<UserPage*>(page.get());
    // A page that is not a UserPage is dropped without being pushed.
    if (!userPage) return;
    userPage->setDictUser(LoginStore::ownRecord());
    pushOnMainStack(page);
}

void BaseBoard::pushOnMainStack(const std::shared_ptr<ViewController>& screen)
{
    if (screen) Navigation::pushOnMain(screen, true);
}

void BaseBoard::placeTabScreenBelowBars()
{
    TabRouter& router = TabRouter::shared();
    ViewController* screen = router.current();
    // Nothing moves when no tab is open, when the screen extends under the bars, or before its
    // view is loaded.
    if (!screen || screen->extendsUnderBars() || !screen->isViewLoaded()) return;
    Rect area = router.view()->bounds();
    double top = StatusBar::frame().height + BoardStack::kBarHeight;
    // If the status bar is 20 points and kBarHeight is 44, top is 64, and a 667-point area leaves
    // a height of 603. max keeps a very short area at height 0 rather than a negative one.
    screen->view()->setFrame({area.x, area.y + top, area.width, std::max(0.0, area.height - top)});
}

void BaseBoard::layoutTabHost(View& host, View* tabbar, double tabbarOriginY, double tabbarHeight)
{
    if (tabbar) {
        tabbar->setFrame({0, tabbarOriginY, host.width(), tabbarHeight});
        TabbarRules::raiseLowElements(*tabbar);
    }
    // The router's view covers the whole host, bars included, so the tab screen has to be placed
    // again below them.
    TabRouter::shared().view()->setFrame({0, 0, host.width(), host.height()});
    placeTabScreenBelowBars();
}

void BaseBoard::openTab(const std::string& tab, bool animated)
{
    TabRouter::shared().open(tab, animated);
    // Opening can swap the current screen, so it is placed below the bars afresh.
    placeTabScreenBelowBars();
}

int BaseBoard::numberOfRows(TableView&, int) { return 0; }

std::shared_ptr<TableViewCell> BaseBoard::cellForRow(TableView&, IndexPath) { return nullptr; }

void BaseBoard::keepAlive(const char* why)
{
    // shared_from_this needs the board to be owned by a shared_ptr; otherwise it throws
    // std::bad_weak_ptr.
    auto self = shared_from_this();
    // One hold per reason: a second call with the same reason adds nothing.
    if (RunLoop::main().hasPendingPerform(self.get(), why)) return;
    // The perform holds self until it is cancelled; its action is empty.
    RunLoop::main().performAfter(self, why, {}, RunLoop::distantFuture(), [](const Value&) {});
}

void BaseBoard::letGo(const char* why)
{
    auto self = shared_from_this();
    // Without a hold under that reason, nothing changes.
    if (!RunLoop::main().hasPendingPerform(self.get(), why)) return;
    RunLoop::main().cancelPerform(self.get(), why);
    // Cancelling drops the run loop's hold, and the posted empty task keeps a reference until it
    // runs, so the board cannot be destroyed inside the current call.
    RunLoop::main().post([self = std::move(self)] {});
}
