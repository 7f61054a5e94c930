/*
 * Keeps the in-class root screen in a process-wide slot. On CREATE_VIEWS it registers fresh
 * screens for tabs 0, 1 and 3 in the shared TabRouter, and a class for tab 4. It then adds the
 * router's view and the tab bar, opens tab 0 and selects the saved page. Taps on the bar come in
 * as five signals, one per button, and all go through tabButtonTouched, which marks the button and
 * opens its tab with animation. The router and the bar are shared with createViews through the tab
 * names that tabName builds.
 */
#include "inclass/ListenMainBoard.h"

#include "exams/QuestionBoard.h"
#include "exams/TestBoard.h"
#include "inclass/ListenTabbar.h"
#include "inclass/ResourceBoard.h"
#include "messaging/UserCenterBoard.h"
#include "platform/ui/InterfaceResource.h"
#include "platform/ui/TabRouter.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/View.h"

using namespace platform;

namespace {

std::shared_ptr<ListenMainBoard>& listenBoardSlot()
{
    // The pointer itself is never destroyed, so the shared screen is not torn down while static
    // objects are destroyed at exit.
    static auto* board = new std::shared_ptr<ListenMainBoard>();   // lives for the process
    return *board;
}

}  // namespace

const ClassInfo& ListenMainBoard::classInfo()
{
    static const ClassInfo info(
        "ListenMainBoard", &BaseBoard::classInfo(),
        {
            handler("ScreenBoard", &ListenMainBoard::handleUISignal_ScreenBoard),
            handler("NaviBar", &ListenMainBoard::handleUISignal_NaviBar),
            handler("ListenTabbar_btn_tab0", &ListenMainBoard::handleUISignal_ListenTabbar_btn_tab0),
            handler("ListenTabbar_btn_tab1", &ListenMainBoard::handleUISignal_ListenTabbar_btn_tab1),
            handler("ListenTabbar_btn_tab2", &ListenMainBoard::handleUISignal_ListenTabbar_btn_tab2),
            handler("ListenTabbar_btn_tab3", &ListenMainBoard::handleUISignal_ListenTabbar_btn_tab3),
            handler("ListenTabbar_btn_tab4", &ListenMainBoard::handleUISignal_ListenTabbar_btn_tab4),
        });
    return info;
}

const std::shared_ptr<ListenMainBoard>& ListenMainBoard::sharedInstance()
{
    auto& board = listenBoardSlot();
    // Made on the first call. After resetSharedInstance the slot is empty, and the next call makes
    // a new screen.
    if (!board) board = make<ListenMainBoard>();
    return board;
}

void ListenMainBoard::resetSharedInstance() { listenBoardSlot().reset(); }

std::string ListenMainBoard::TAB_0() { return signalName("ListenMainBoard", "TAB_0"); }
std::string ListenMainBoard::TAB_1() { return signalName("ListenMainBoard", "TAB_1"); }
std::string ListenMainBoard::TAB_2() { return signalName("ListenMainBoard", "TAB_2"); }
std::string ListenMainBoard::TAB_3() { return signalName("ListenMainBoard", "TAB_3"); }
std::string ListenMainBoard::TAB_4() { return signalName("ListenMainBoard", "TAB_4"); }

std::string ListenMainBoard::tabName(int index)
{
    // Builds the same name as the TAB_n functions; tabName(3) equals TAB_3(). This is how a bar
    // index becomes a router name.
    return signalName("ListenMainBoard", "TAB_" + std::to_string(index));
}

void ListenMainBoard::load()
{
    BaseBoard::load();
    // Page 0 is what createViews selects after a fresh load.
    selIndexPage_ = 0;
}

void ListenMainBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS()))
        createViews();
    else if (signal.is(LAYOUT_VIEWS()))
        layoutViews();
    else if (signal.is(WILL_APPEAR()))
        hideNavigationBar(true);
}

// The drop-down menu never opens in class, and there is no back button.
void ListenMainBoard::handleUISignal_NaviBar(UISignal&) {}

// At each class start: fresh resource, question and test screens.
void ListenMainBoard::createViews()
{
    InterfaceResource& mainResource = InterfaceResource::main();
    TabRouter& router = TabRouter::shared();
    // Registered at every CREATE_VIEWS, so each class start replaces the earlier screens under
    // these names.
    router.registerInstance(TAB_0(), mainResource.instantiate("ResourceBoard"));
    router.registerInstance(TAB_1(), mainResource.instantiate("QuestionBoard"));
    router.registerInstance(TAB_3(), mainResource.instantiate("TestBoard"));
    router.registerClass<UserCenterBoard>(TAB_4());
    view()->addSubview(router.sharedView());
    // The bar is made only once and kept across class starts, but it is added to the view again
    // each time.
    if (!tabbar_) tabbar_ = make<ListenTabbar>();
    view()->addSubview(std::static_pointer_cast<View>(tabbar_));
    // The +1 lets the bar hang one point past the bottom edge. With a view 600 high, its top is
    // 551 and its bottom 601.
    tabbarOriginY_ = view()->height() - kTabbarHeight + 1;
    // Tab 0 opens with animation first, then selectIndexPage opens the saved page again without
    // animation.
    router.open(TAB_0(), true);
    selectIndexPage(selIndexPage_);
}

void ListenMainBoard::layoutViews() { layoutTabHost(*view(), tabbar_.get(), tabbarOriginY_, kTabbarHeight); }

void ListenMainBoard::selectIndexPage(int index)
{
    // The range 0 to 4 matches the five tab names. Without a tab bar, not even the router is asked
    // to open a tab.
    if (index < 0 || index > 4 || !tabbar_) return;
    tabbar_->selectTab(index);
    openTab(tabName(index), false);
}

void ListenMainBoard::tabButtonTouched(int index)
{
    // Unlike selectIndexPage, there is no range check here, the tab opens even without a bar, and
    // selIndexPage_ is left unchanged.
    if (tabbar_) tabbar_->selectTab(index);
    openTab(tabName(index), true);
}

void ListenMainBoard::handleUISignal_ListenTabbar_btn_tab0(UISignal&) { tabButtonTouched(0); }
void ListenMainBoard::handleUISignal_ListenTabbar_btn_tab1(UISignal&) { tabButtonTouched(1); }
void ListenMainBoard::handleUISignal_ListenTabbar_btn_tab2(UISignal&) { tabButtonTouched(2); }
void ListenMainBoard::handleUISignal_ListenTabbar_btn_tab3(UISignal&) { tabButtonTouched(3); }
void ListenMainBoard::handleUISignal_ListenTabbar_btn_tab4(UISignal&) { tabButtonTouched(4); }
