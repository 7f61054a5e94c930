/*
 * Last step of the password recovery: a success label and a "直接登录" button whose LOGIN signal runs
 * login. login shows a loading toast and sends the phone and the password set by the reset board
 * to the sign-in path. handleRequest clears requesting_ once the reply is no longer pending, and
 * passes a successful reply tagged kTagLogin to signedIn. signedIn stores the login and opens the
 * main screen from the stack's first screen.
 */
#include "views/login/ResetPasswordSuccessBoard.h"

#include "core/BaseButton.h"
#include "core/BaseLabel.h"
#include "core/LoginStore.h"
#include "core/Navigation.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/View.h"
#include "views/login/RecoveryLook.h"

using namespace platform;

namespace {
constexpr const char* kSignInPath = "app/user/login.action";
}

const ClassInfo& ResetPasswordSuccessBoard::classInfo()
{
    static const ClassInfo info(
        "ResetPasswordSuccessBoard", &BaseBoard::classInfo(),
        {
            handler("ScreenBoard", &ResetPasswordSuccessBoard::handleUISignal_ScreenBoard),
            handler("NaviBar", &ResetPasswordSuccessBoard::handleUISignal_NaviBar),
            handler("ResetPasswordSuccessBoard", &ResetPasswordSuccessBoard::handleUISignal_ResetPasswordSuccessBoard),
        });
    return info;
}

std::string ResetPasswordSuccessBoard::LOGIN() { return signalName("ResetPasswordSuccessBoard", "LOGIN"); }

// No navigation-bar set-up here: the screen keeps the bar as the screens below left it.
void ResetPasswordSuccessBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    BaseBoard::handleUISignal_ScreenBoard(signal);
    if (!signal.is(CREATE_VIEWS())) return;
    view()->setBackgroundColor(RecoveryLook::background());
    setTitle("重置密码");
    showBackBtn();
    loadContent();
}

void ResetPasswordSuccessBoard::handleUISignal_NaviBar(UISignal& signal)
{
    if (!signal.is(NaviBar::LEFT_TOUCHED())) return;
    if (auto* s = stack()) s->pop(true);
}

void ResetPasswordSuccessBoard::loadContent()
{
    View* v = view();
    auto label = BaseLabel::initLabel("重置密码成功!", Font::boldSystem(30), Color::rgb(241, 67, 40), TextAlignment::Center);
    label->setFrame({0, 99, v->width(), 30});
    v->addSubview(label);

    auto login = RecoveryLook::wideButton("直接登录");
    login->setFrame({30, 159, 270, 40});
    login->setSignal(LOGIN());
    v->addSubview(login);
}

void ResetPasswordSuccessBoard::handleUISignal_ResetPasswordSuccessBoard(UISignal& signal)
{
    if (signal.is(LOGIN())) login();
}

void ResetPasswordSuccessBoard::login()
{
    if (requesting_) return;
    // Set before sending, and cleared in handleRequest once the reply stops being pending, so
    // repeated taps send one sign-in.
    requesting_ = true;
    ToastCenter::shared().showLoading("正在登录");
    ServerRequest::anonymous(this, kSignInPath).field("phone", strPhone_).field("password", strPassword_).send(kTagLogin);
}

void ResetPasswordSuccessBoard::handleRequest(FormRequest& request)
{
    ReplyHandler::Rules rules;
    rules.pass110 = ReplyHandler::Rules::Pass110::StatusOrErrorCode;
    auto reply = ReplyHandler::handle(request, rules);
    if (reply.outcome == ReplyHandler::Outcome::Pending) return;
    requesting_ = false;
    // Any other ending only clears requesting_, leaving the button ready for another try.
    if (reply.succeeded() && reply.tag == kTagLogin) signedIn(reply.envelope);
}

void ResetPasswordSuccessBoard::signedIn(const ReplyEnvelope& reply)
{
    // A success without a usable record stores nothing and leaves the stack as it is.
    if (!LoginStore::isUsableOwnRecord(reply.result())) {
        ReplyHandler::showNetworkAlert();
        return;
    }
    // Popping to the first screen lets this one go; it must last until the end of this reply.
    auto self = sharedFrom(this);
    BoardStack* s = stack();
    // With no stack, nothing is stored and no screen opens.
    if (!s) return;
    // The first screen is held before the pop so its navigation controller can still be asked for
    // afterwards; with none, the stack itself is passed on.
    auto first = sharedFrom(s->firstViewController());
    s->popToFirst(false);
    // Stored only after a stack was found, so a board on no stack stores nothing.
    LoginStore::storeResetLogin(reply);
    Navigation::openMainScreen(first ? first->navigationController() : s);
}
