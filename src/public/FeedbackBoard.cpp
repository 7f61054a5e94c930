/*
 * Runs the feedback screen, where a full-screen text view takes focus as soon as the screen is
 * built. The navigation bar carries a back button and a "完成" button. "完成" sends the text, but not
 * while a send is still under way and not when the text is blank. Only the reply tagged
 * kTagFeedback is handled; on success it shows a toast and leaves the screen. Taps on the text
 * view raise HIDE, which flips the keyboard through isHide_.
 */
#include "public/FeedbackBoard.h"

#include "core/BlankText.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SignalTextView.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "core/ScreenPop.h"

using namespace platform;

namespace {

// A failure alerts and keeps the text; a refusal is silent; no reply passes over.
const ReplyHandler::Rules kRules{ReplyHandler::Rules::OnFailure::Alert, ReplyHandler::Rules::Pass110::Never,
                                 ReplyHandler::Rules::FailureTip::None};

}  // namespace

const ClassInfo& FeedbackBoard::classInfo()
{
    // Each signal family is routed by name to its member, and BaseBoard's class info is given as
    // the parent.
    static const ClassInfo info("FeedbackBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &FeedbackBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &FeedbackBoard::handleUISignal_NaviBar),
                                    handler("FeedbackBoard", &FeedbackBoard::handleUISignal_FeedbackBoard),
                                });
    return info;
}

// Built under the same "FeedbackBoard" name that the handler table routes to
// handleUISignal_FeedbackBoard.
std::string FeedbackBoard::HIDE() { return signalName("FeedbackBoard", "HIDE"); }

void FeedbackBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        // createViews resets isHide_ and gives the text view focus, so the keyboard is up before
        // the title and the right button are set.
        createViews();
        setTitle("意见反馈");
        showBarButton(BarSide::Right, BarButton::titled("完成"));
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
    }
}

void FeedbackBoard::handleUISignal_NaviBar(UISignal& signal)
{
    if (signal.is(NaviBar::LEFT_TOUCHED())) {
        // With no stack, the back button does nothing.
        if (auto* s = stack()) s->pop(true);
    } else if (signal.is(NaviBar::RIGHT_TOUCHED())) {
        send();
    }
}

void FeedbackBoard::handleUISignal_FeedbackBoard(UISignal& signal)
{
    // Any other signal of this family is ignored.
    if (signal.is(HIDE())) toggleKeyboard();
}

void FeedbackBoard::createViews()
{
    isHide_ = false;
    myTextView = make<SignalTextView>(view()->bounds());
    myTextView->setPlaceholder("您的宝贵意见是对我们最大的支持");
    myTextView->setFont(Font::system(15));
    // The tap is taken by the signal (it cancels the input's own touch), so only HIDE moves the
    // keyboard.
    myTextView->setTapSignal(HIDE());
    view()->addSubview(myTextView);
    // Opening with the keyboard up matches isHide_ = false set at the top of this method.
    myTextView->becomeFirstResponder();
}

void FeedbackBoard::toggleKeyboard()
{
    // Successive taps alternate: the first sets isHide_ true and resigns focus, and the second
    // sets it false and takes focus again.
    if (isHide_) {
        isHide_ = false;
        myTextView->becomeFirstResponder();
    } else {
        isHide_ = true;
        myTextView->resignFirstResponder();
    }
}

void FeedbackBoard::send()
{
    // sending_ is weak, so once the request object is gone the lock fails and a new send is
    // allowed. A second tap while the request still reports sending() returns here.
    if (auto pending = sending_.lock(); pending && pending->sending()) return;
    const std::string text = myTextView->text();
    // A blank text gets a failure toast and no request, and the view keeps what was typed.
    if (BlankText::isBlank(text)) {
        ToastCenter::shared().showFailure("请您输入意见反馈");
        return;
    }
    // The text goes as "content" together with the user id, and the request is kept only weakly
    // for the check above.
    sending_ = ServerRequest::withSession(this, kFeedbackPath).field("content", text).userId().send(kTagFeedback);
}

void FeedbackBoard::handleRequest(FormRequest& request)
{
    // Replies with another tag are not this screen's and are dropped.
    if (request.tag() != kTagFeedback) return;
    // kRules decides the alert for a failure. On anything but success the screen stays with its
    // text, so "完成" can be tried again.
    ReplyHandler::Reply reply = ReplyHandler::handle(request, kRules);
    if (reply.succeeded()) {
        ToastCenter::shared().showSuccess("提交成功,感谢您的支持");
        // The screen is left only after a successful reply.
        ScreenPop::popIfOnTop(*this);
    }
}
