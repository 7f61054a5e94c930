/*
 * The root screen out of class, kept as a single instance in a slot that is never freed. Screen
 * signals build and lay out the tab host, and the five tab-button signals select a tab and open
 * it. The check-in calls and every request reply go straight to the StudentCheckin made with the
 * board. createViews can run more than once: the tab bar and the selected index survive it.
 */
#include "core/shell/MainBoard.h"

#include "core/shell/AppTabbar_iPhone.h"
#include "core/shell/StudentCheckin.h"
#include "messaging/UserCenterBoard.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/TabRouter.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/View.h"
#include "public/NotesBoard.h"
#include "public/PublicBoard.h"
#include "timetable/ClassRoomBoard.h"

using namespace platform;

namespace {

std::shared_ptr<MainBoard>& slot()
{
    // The slot is allocated and never deleted, so it stays valid until the process ends, whatever
    // order static objects are destroyed in.
    static auto* board = new std::shared_ptr<MainBoard>();   // lives for the process
    return *board;
}

}  // namespace

const ClassInfo& MainBoard::classInfo()
{
    // Signal names map to member handlers here; BaseBoard's info is given as the parent.
    static const ClassInfo info("MainBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &MainBoard::handleUISignal_ScreenBoard),
                                    handler("AppTabbar_iPhone_btn_tab0", &MainBoard::handleUISignal_AppTabbar_iPhone_btn_tab0),
                                    handler("AppTabbar_iPhone_btn_tab1", &MainBoard::handleUISignal_AppTabbar_iPhone_btn_tab1),
                                    handler("AppTabbar_iPhone_btn_tab2", &MainBoard::handleUISignal_AppTabbar_iPhone_btn_tab2),
                                    handler("AppTabbar_iPhone_btn_tab3", &MainBoard::handleUISignal_AppTabbar_iPhone_btn_tab3),
                                    handler("AppTabbar_iPhone_btn_tab4", &MainBoard::handleUISignal_AppTabbar_iPhone_btn_tab4),
                                });
    return info;
}

// The check-in holds a reference to this board and is owned by it, so it never outlives the board.
MainBoard::MainBoard() : checkin_(std::make_unique<StudentCheckin>(*this)) {}

MainBoard::~MainBoard() = default;

// Made once for the process; its creation builds no views and sends nothing.
const std::shared_ptr<MainBoard>& MainBoard::sharedInstance()
{
    auto& board = slot();
    // The board is made on the first call; after resetSharedInstance the slot is empty and the
    // next call makes a new one.
    if (!board) board = make<MainBoard>();
    return board;
}

bool MainBoard::hasSharedInstance() { return slot() != nullptr; }

void MainBoard::resetSharedInstance() { slot().reset(); }

// Each TAB_n equals tabName(n), for example TAB_2() and tabName(2) give the same name.
std::string MainBoard::TAB_0() { return signalName("MainBoard", "TAB_0"); }
std::string MainBoard::TAB_1() { return signalName("MainBoard", "TAB_1"); }
std::string MainBoard::TAB_2() { return signalName("MainBoard", "TAB_2"); }
std::string MainBoard::TAB_3() { return signalName("MainBoard", "TAB_3"); }
std::string MainBoard::TAB_4() { return signalName("MainBoard", "TAB_4"); }

std::string MainBoard::tabName(int index) { return signalName("MainBoard", "TAB_" + std::to_string(index)); }

void MainBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    // The base class handles the signal first; this screen then adds its own work.
    BaseBoard::handleUISignal_ScreenBoard(signal);
    if (signal.is(CREATE_VIEWS()))
        createViews();
    else if (signal.is(LAYOUT_VIEWS()))
        layoutViews();
    else if (signal.is(WILL_APPEAR()))
        hideNavigationBar(true);
}

// At first show and again each time leaving class puts the screen back in the window.
void MainBoard::createViews()
{
    view()->setBackgroundColor(Color::white());
    TabRouter& router = TabRouter::shared();
    // Only four names get a screen class; TAB_2 is registered with nothing.
    router.registerClass<ClassRoomBoard>(TAB_0());
    router.registerClass<NotesBoard>(TAB_1());
    router.registerClass<PublicBoard>(TAB_3());
    router.registerClass<UserCenterBoard>(TAB_4());
    view()->addSubview(router.sharedView());
    // The tab bar is made only once, and it is added to the view again on each rebuild.
    if (!tabbar_) tabbar_ = make<AppTabbar_iPhone>();
    view()->addSubview(std::static_pointer_cast<View>(tabbar_));
    router.open(TAB_0(), true);
    // For example, a view 667 high gives 667 - 50 + 1 = 618, one point lower than a bar sitting
    // flush with the bottom.
    tabbarOriginY_ = view()->height() - kTabbarHeight + 1;
    getSignTime();
    // The last touched tab comes back after a rebuild; before any touch this is 0.
    selectIndexPage(selIndexPage_);
}

void MainBoard::layoutViews() { layoutTabHost(*view(), tabbar_.get(), tabbarOriginY_, kTabbarHeight); }

void MainBoard::selectIndexPage(int index)
{
    // Indexes outside 0 to 4 are ignored, and so is any call before createViews has made the tab
    // bar.
    if (index < 0 || index > 4 || !tabbar_) return;
    tabbar_->selectTab(index);
    openTab(tabName(index), false);
}

void MainBoard::tabButtonTouched(int index)
{
    if (tabbar_) tabbar_->selectTab(index);
    // Unlike selectIndexPage, a touch opens the tab with animation.
    openTab(tabName(index), true);
    // The index is kept so that the next createViews selects this tab again.
    selIndexPage_ = index;
}

void MainBoard::handleUISignal_AppTabbar_iPhone_btn_tab0(UISignal&) { tabButtonTouched(0); }
void MainBoard::handleUISignal_AppTabbar_iPhone_btn_tab1(UISignal&) { tabButtonTouched(1); }
void MainBoard::handleUISignal_AppTabbar_iPhone_btn_tab2(UISignal&) { tabButtonTouched(2); }
void MainBoard::handleUISignal_AppTabbar_iPhone_btn_tab3(UISignal&) { tabButtonTouched(3); }
void MainBoard::handleUISignal_AppTabbar_iPhone_btn_tab4(UISignal&) { tabButtonTouched(4); }

// These three only pass the call on to the check-in object.
void MainBoard::getSignTime() { checkin_->getSignTime(); }

void MainBoard::setTask() { checkin_->setTask(); }

void MainBoard::autoCheckin(const Value& item) { checkin_->autoCheckin(item); }

// The check-in's replies.
void MainBoard::handleRequest(FormRequest& request) { checkin_->handleRequest(request); }
