/*
 * Builds the settings screen and routes its taps. CREATE_VIEWS sets up the navigation bar and a
 * scroll view holding five link rows and a log-out button. Every WILL_APPEAR checks the stored
 * school again and may hide the account row. Each row sends its own signal, and
 * handleUISignal_SettingBoard turns it into a push onto this screen's stack. The log-out button
 * sends ALERT, which opens a confirmation box; that box's confirm button sends LOGOUT back into
 * the same handler, and only then does logout run.
 */
#include "public/SettingBoard.h"

#include "core/BaseButton.h"
#include "core/LoginStore.h"
#include "core/Navigation.h"
#include "platform/ui/AlertBox.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Image.h"
#include "platform/ui/SignalScrollView.h"
#include "platform/ui/UISignal.h"
#include "public/AboutBoard.h"
#include "public/FeedbackBoard.h"
#include "public/NewMessageBoard.h"
#include "public/SettingRow.h"
#include "views/login/AccountSafeBoard.h"
#include "views/login/PrivacySettingBoard.h"

using namespace platform;

namespace {
// Equals one row's height, 60, so hiding the first row and scrolling by this amount moves the next
// row up by exactly one slot.
constexpr double kSettingRowHeight = SettingRow::kHeight;
// Schools of this verification type keep their accounts elsewhere: no account safety here.
constexpr const char* kNoAccountSafety = "1";
}  // namespace

const ClassInfo& SettingBoard::classInfo()
{
    // Signals are routed by group name: lifecycle signals go to handleUISignal_ScreenBoard, and
    // signals from this class's own names go to handleUISignal_SettingBoard.
    static const ClassInfo info("SettingBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &SettingBoard::handleUISignal_ScreenBoard),
                                    handler("SettingBoard", &SettingBoard::handleUISignal_SettingBoard),
                                });
    return info;
}

// Every name below is built in the "SettingBoard" group, which is what routes it to
// handleUISignal_SettingBoard.
std::string SettingBoard::SAFE() { return signalName("SettingBoard", "SAFE"); }
std::string SettingBoard::PRIVACY() { return signalName("SettingBoard", "PRIVACY"); }
std::string SettingBoard::FEEDBACK() { return signalName("SettingBoard", "FEEDBACK"); }
std::string SettingBoard::MESSAGE() { return signalName("SettingBoard", "MESSAGE"); }
std::string SettingBoard::ABOUT() { return signalName("SettingBoard", "ABOUT"); }
std::string SettingBoard::ALERT() { return signalName("SettingBoard", "ALERT"); }
std::string SettingBoard::LOGOUT() { return signalName("SettingBoard", "LOGOUT"); }

void SettingBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("设置");
        createViews();
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
        applyVerificationType();
    }
}

void SettingBoard::createViews()
{
    // The scroll view fills the screen's view, and every row and the log-out button are added to
    // it rather than to the view, so one content offset moves them all.
    myScrollView = make<SignalScrollView>(view()->bounds());
    view()->addSubview(myScrollView);
    View& list = *myScrollView;
    // The account row spans y 10 to 70 and privacy starts 20 lower, at 90. Each following row
    // starts where the one before it ends: 150, 210 and 270.
    btnAccount = SettingRow::link(list, 10, "账号与安全", SAFE());
    btnPrivacy = SettingRow::link(list, btnAccount->frame().maxY() + 20, "隐私", PRIVACY());
    btnFeedback = SettingRow::link(list, btnPrivacy->frame().maxY(), "意见反馈", FEEDBACK());
    btnMessageNote = SettingRow::link(list, btnFeedback->frame().maxY(), "新消息提醒", MESSAGE());
    btnAbout = SettingRow::link(list, btnMessageNote->frame().maxY(), "关于Velmora", ABOUT());

    // Below the last row (which ends at 330), so the two never overlap.
    auto logout = BaseButton::initBaseBtn(Image::named("btn1"), nullptr, "退出登录", Color::white(), Font::system(24));
    logout->setFrame({10, 350, 300, 40});
    logout->setSignal(ALERT());
    myScrollView->addSubview(logout);
}

// Read at every showing: the stored school may have changed since the screen was built.
void SettingBoard::applyVerificationType()
{
    if (LoginStore::school()["verificationType"].toText() != kNoAccountSafety) return;
    btnAccount->setHidden(true);
    // With an offset of 60, the privacy row at y 90 appears at 30, where the hidden account row
    // would have been. Turning scrolling off keeps the user from dragging back to the empty slot.
    myScrollView->setContentOffset({0, kSettingRowHeight});
    myScrollView->setScrollEnabled(false);
}

void SettingBoard::handleUISignal_SettingBoard(UISignal& signal)
{
    if (signal.is(SAFE())) {
        open(make<AccountSafeBoard>());
    } else if (signal.is(PRIVACY())) {
        open(make<PrivacySettingBoard>());
    } else if (signal.is(FEEDBACK())) {
        open(make<FeedbackBoard>());
    } else if (signal.is(MESSAGE())) {
        open(make<NewMessageBoard>());
    } else if (signal.is(ABOUT())) {
        open(make<AboutBoard>());
    } else if (signal.is(ALERT())) {
        confirmLogout();
    } else if (signal.is(LOGOUT())) {
        logout();
    }
}

void SettingBoard::open(const std::shared_ptr<ViewController>& screen)
{
    // Without a stack, stack() returns null and the tap does nothing.
    if (auto* s = stack()) s->push(screen, true);
}

void SettingBoard::confirmLogout()
{
    auto alert = make<AlertBox>("您确定要退出登录？", "");
    alert->addCancelButton("取消");
    // Only this button sends a signal; cancel just closes the box.
    alert->addButton("退出", LOGOUT());
    alert->showFor(this);
}

// Only the flag goes: the record, the school and the role stay until the next sign-in. The
// sign-in path comes to the front, whichever screen the run started on.
void SettingBoard::logout()
{
    // Holds a strong reference until the method returns, since Navigation::signedOut replaces the
    // stack that may hold the only other one.
    auto keep = shared_from_this();
    Navigation::signedOut(stack());
    LoginStore::setHasLogin(false);
}
