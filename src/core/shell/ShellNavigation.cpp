#include "core/shell/ShellNavigation.h"

#include "core/DataUtils.h"
#include "core/SingalLetonButton.h"
#include "core/shell/AppDelegate.h"
#include "core/shell/MainBoard.h"
#include "core/shell/StudentCheckin.h"
#include "inclass/ListenMainBoard.h"
#include "messaging/MessageRequest.h"
#include "core/SocketData.h"
#include "core/UdpSocketAirPlay.h"
#include "platform/ui/BoardStack.h"
#include "views/login/ChooseRulerBoard.h"
#include "platform/ui/Window.h"

using namespace platform;

void ShellNavigation::install() { Navigation::setHost(std::make_unique<ShellNavigation>()); }

ViewController* ShellNavigation::mainScreen() { return MainBoard::sharedInstance().get(); }

ViewController* ShellNavigation::classScreen() { return ListenMainBoard::sharedInstance().get(); }

void ShellNavigation::openMainScreen(BoardStack* stack)
{
    const auto& mainBoard = MainBoard::sharedInstance();
    if (stack) stack->push(mainBoard, true);
    mainBoard->getSignTime();
    MessageRequest::sharedInstance()->setModel(false);
}

// Strictly in this order: the main screen back with its tabs, the flag, the link, the cast.
void ShellNavigation::leaveClass()
{
    const auto& mainBoard = MainBoard::sharedInstance();
    AppDelegate* app = AppDelegate::shared();
    if (app && app->window()) app->window()->setRootViewController(make<BoardStack>("root", mainBoard));
    mainBoard->sendUISignal(ScreenBoard::CREATE_VIEWS());
    DataUtils::sharedInstance()->setIsListen(false);
    SocketData::sharedInstance().offListen();
    UdpSocketAirPlay::sharedInstance().stopScreen();
    if (!app) return;
    if (SingalLetonButton* button = app->btn()) button->setSelected(false);
    app->bringCastButtonToFront();
}

// A stack that began at the role choice (a first use in this run) goes back to it; one that
// began at the main screen (a start signed in) gives the window to a new role choice.
void ShellNavigation::signedOut(BoardStack* stack)
{
    MessageRequest::sharedInstance()->stop();
    MainBoard::sharedInstance()->checkin().cancelAll();
    if (stack && !stack->viewControllers().empty() &&
        dynamic_cast<ChooseRulerBoard*>(stack->viewControllers().front().get())) {
        stack->popToFirst(true);
        return;
    }
    AppDelegate* app = AppDelegate::shared();
    if (!app || !app->window()) return;
    // Both roles to choose, as after a first use: a verification made and popped again would
    // already have asked for the school list.
    auto roles = make<ChooseRulerBoard>();
    roles->setChoosesTeacherAtOnce(false);
    app->window()->setRootViewController(make<BoardStack>("root", roles));
}
