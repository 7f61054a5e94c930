/*
 * Runs the new-message alert settings: two switch rows in a scroll view that does not scroll. Each
 * switch starts from its stored user-defaults value when the views are built. "完成" writes both
 * states back, shows a toast and leaves the screen. The back button pops without writing, so
 * unsaved switching is lost.
 */
#include "public/NewMessageBoard.h"

#include "platform/base/UserDefaults.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/SignalScrollView.h"
#include "platform/ui/SignalSwitch.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "public/SettingRow.h"
#include "core/ScreenPop.h"

using namespace platform;

const ClassInfo& NewMessageBoard::classInfo()
{
    static const ClassInfo info("NewMessageBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &NewMessageBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &NewMessageBoard::handleUISignal_NaviBar),
                                });
    return info;
}

void NewMessageBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("新消息提醒");
        showBarButton(BarSide::Right, BarButton::titled("完成"));
        // The rows are laid out only after the bar and title are set.
        createViews();
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
    }
}

void NewMessageBoard::handleUISignal_NaviBar(UISignal& signal)
{
    if (signal.is(NaviBar::LEFT_TOUCHED())) {
        if (auto* s = stack()) s->pop(true);
    } else if (signal.is(NaviBar::RIGHT_TOUCHED())) {
        store();
    }
}

void NewMessageBoard::createViews()
{
    myScrollView = make<SignalScrollView>(view()->bounds());
    // The two rows sit at fixed offsets 10 and 90, so scrolling is turned off.
    myScrollView->setScrollEnabled(false);
    view()->addSubview(myScrollView);
    const UserDefaults& defaults = UserDefaults::standard();
    // Reading the stored values each time the screen is built means a reopened screen shows the
    // last saved state.
    switchNotifition = SettingRow::toggle(*myScrollView, 10, "通知消息提醒", defaults.boolForKey(kNotifitionKey));
    switchMessage = SettingRow::toggle(*myScrollView, 90, "交流消息提醒", defaults.boolForKey(kMessageKey));
}

void NewMessageBoard::store()
{
    UserDefaults& defaults = UserDefaults::standard();
    // Both keys are written together, and only from this "完成" path.
    defaults.set(kNotifitionKey, Value(switchNotifition->isOn()));
    defaults.set(kMessageKey, Value(switchMessage->isOn()));
    ToastCenter::shared().showSuccess("操作成功");
    // Leaves the screen once the values are stored.
    ScreenPop::popIfOnTop(*this);
}
