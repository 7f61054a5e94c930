/*
 * Runs the user centre's segmented control and its three panels. Each segment raises its own
 * signal. The board's handler first raises HIDE to close the keyboards of both contact panels. It
 * then builds the chosen panel on first use, or refreshes the kept one, and adds it to the view.
 * Building the views selects the messages segment and raises MESSAGE, so the messages panel exists
 * from the start; a `newMessage` notice switches back to it.
 */
#include "messaging/UserCenterBoard.h"

#include "core/LoginStore.h"
#include "messaging/MessageView.h"
#include "messaging/StudentListView.h"
#include "messaging/TeacherListView.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/SignalSegmentedControl.h"
#include "platform/ui/UISignal.h"

using namespace platform;

namespace {

constexpr double kSegmentWidth = 260, kPanelTop = 50, kTabbarHeight = 50, kUserCenterBarsAbove = 64;

}  // namespace

const ClassInfo& UserCenterBoard::classInfo()
{
    static const ClassInfo info("UserCenterBoard", &BaseBoard::classInfo(),
                                {
                                    handler("UserCenterBoard", &UserCenterBoard::handleUISignal_UserCenterBoard),
                                    handler("ScreenBoard", &UserCenterBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

std::string UserCenterBoard::MESSAGE() { return signalName("UserCenterBoard", "MESSAGE"); }
std::string UserCenterBoard::MY_STUDENT() { return signalName("UserCenterBoard", "MY_STUDENT"); }
std::string UserCenterBoard::MY_TEACHER() { return signalName("UserCenterBoard", "MY_TEACHER"); }
std::string UserCenterBoard::HIDE() { return signalName("UserCenterBoard", "HIDE"); }

void UserCenterBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        setTitle("我的");
        buildSegment();
        observe("newMessage", [this](const Notice&) {
            segment_->setSelectedSegmentIndex(0);
            sendUISignal(MESSAGE());
        });
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(false);
        // Reappearing reloads the messages even when another panel is in front.
        if (viewMessage_) viewMessage_->loadMessage();
    } else if (signal.is(WILL_DISAPPEAR())) {
        removePopup();
    }
}

void UserCenterBoard::buildSegment()
{
    bool teacher = LoginStore::isTeacher();
    segment_ = make<SignalSegmentedControl>(
        std::vector<std::string>{"我的消息", teacher ? "我的学生" : "我的好友", teacher ? "我的同行" : "我的老师"});
    segment_->setSegmentSignals({MESSAGE(), MY_STUDENT(), MY_TEACHER()});
    segment_->setTintColor(Color::rgb(117, 213, 73));
    // The control is centred: on a 320-point screen it starts at (320 − 260) / 2 = 30.
    segment_->setFrame({(view()->width() - kSegmentWidth) / 2, 10, kSegmentWidth, 30});
    segment_->setSelectedSegmentIndex(0);
    view()->addSubview(segment_);
    sendUISignal(MESSAGE());
}

// From the screen's size: a panel made after the view went under the navigation bar would
// otherwise stop 64 points short of the first.
Rect UserCenterBoard::panelFrame()
{
    // On a 568-point-high screen the panel is 568 − 50 − 50 − 64 = 404 points tall, starting 50
    // points below the top, under the segment.
    return {0, kPanelTop, MainScreen::width(), MainScreen::height() - kPanelTop - kTabbarHeight - kUserCenterBarsAbove};
}

void UserCenterBoard::handleUISignal_UserCenterBoard(UISignal& signal)
{
    if (signal.is(HIDE())) {
        if (viewStudent_) viewStudent_->hideKeyboard();
        if (viewTeacher_) viewTeacher_->hideKeyboard();
        return;
    }
    // Every panel switch first closes any keyboard open in either contact panel.
    sendUISignal(HIDE());
    if (signal.is(MESSAGE()))
        showMessages();
    else if (signal.is(MY_STUDENT()))
        showContacts<StudentListView>(viewStudent_);
    else if (signal.is(MY_TEACHER()))
        showContacts<TeacherListView>(viewTeacher_);
}

void UserCenterBoard::showMessages()
{
    if (!viewMessage_) {
        viewMessage_ = make<MessageView>(panelFrame());
        viewMessage_->loadContent();
    }
    viewMessage_->loadMessage();
    view()->addSubview(viewMessage_);
}

template <class Panel>
void UserCenterBoard::showContacts(std::shared_ptr<ContactListView>& panel)
{
    if (!panel) {
        // Panel is the concrete list type; the slot is passed by reference so the new panel stays
        // in the member.
        panel = make<Panel>(panelFrame());
        panel->loadContent();
    } else {
        panel->refresh();
    }
    view()->addSubview(panel);
}
