/*
 * A password-recovery step that sends an SMS code to strPhone_ as soon as its views are made, then
 * checks the code the user types against the server. Both requests are anonymous. sendingCode_ and
 * verifyingCode_ hold back a second send or check until the first has finished, and handleRequest
 * clears them by tag. A repeating one-second timer keeps the resend button disabled under a
 * countdown title and enables it at zero. An accepted check pushes a ResetPasswordBoard carrying
 * the number and the code that was checked.
 */
#include "views/login/EnterCodeBoard.h"

#include "core/BaseButton.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "platform/base/RunLoop.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/SignalButton.h"
#include "platform/ui/SignalTextField.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/View.h"
#include "views/login/FormText.h"
#include "views/login/RecoveryLook.h"
#include "views/login/ResetPasswordBoard.h"
#include "views/login/SmsSign.h"

using namespace platform;

namespace {

constexpr const char* kSendSmsPath = "app/user/send_sms.action";
constexpr const char* kValidSmsPath = "app/user/valid_sms.action";
// Why the code is wanted: the password recovery.
constexpr const char* kSmsType = "2";
constexpr const char* kReadyTitle = "点击重新发送验证码";

std::string waitTitle(int seconds) { return std::to_string(seconds) + "秒后点击重新发送验证码"; }

}  // namespace

const ClassInfo& EnterCodeBoard::classInfo()
{
    static const ClassInfo info("EnterCodeBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &EnterCodeBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &EnterCodeBoard::handleUISignal_NaviBar),
                                    handler("EnterCodeBoard", &EnterCodeBoard::handleUISignal_EnterCodeBoard),
                                });
    return info;
}

std::string EnterCodeBoard::NEXT() { return signalName("EnterCodeBoard", "NEXT"); }
std::string EnterCodeBoard::RESEND() { return signalName("EnterCodeBoard", "RESEND"); }

void EnterCodeBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    // The base handler sees every lifecycle signal first; only view creation goes on here.
    BaseBoard::handleUISignal_ScreenBoard(signal);
    if (!signal.is(CREATE_VIEWS())) return;
    view()->setBackgroundColor(RecoveryLook::background());
    setTitle("填写验证码");
    showNaviBar();
    showBackBtn();
    // The views come first, then the request, so the countdown is already running when the first
    // code goes out; strPhone_ must hold the number by then.
    loadContent();
    sendCode();
}

void EnterCodeBoard::handleUISignal_NaviBar(UISignal& signal)
{
    if (!signal.is(NaviBar::LEFT_TOUCHED())) return;
    if (auto* s = stack()) s->pop(true);
}

void EnterCodeBoard::loadContent()
{
    View* v = view();
    auto note = make<ImageView>(Image::named("enter_code_note"));
    note->setFrame({32, 24, 256, 39});
    v->addSubview(note);

    field_ = make<SignalTextField>(Rect{32, 73, 245, 40});
    RecoveryLook::styleInput(*field_, "enter_code_input_bg", 68);
    field_->setMaxLength(11);
    field_->setKeyboardType(KeyboardType::NumberPad);
    v->addSubview(field_);

    auto next = RecoveryLook::wideButton("下一步");
    next->setFrame({32, 133, 270, 40});
    next->setSignal(NEXT());
    v->addSubview(next);

    auto wait = make<ImageView>(Image::named("enter_code_wait"));
    wait->setFrame({32, 193, 256, 32});
    v->addSubview(wait);

    btnSend_ = make<SignalButton>(Rect{77, 235, 167, 25});
    btnSend_->setBackgroundImage(Image::named("resend_code_btn"));
    btnSend_->setTitle(waitTitle(kCountdownSeconds));
    btnSend_->setTitleColor(Color::black());
    btnSend_->setTitleFont(Font::system(12));
    btnSend_->setSignal(RESEND());
    v->addSubview(btnSend_);

    startCountdown();
}

// The timer belongs to the screen, so the countdown ends with it.
void EnterCodeBoard::startCountdown()
{
    // A timer from an earlier countdown is stopped first, so only one timer steps count_.
    if (timer_) timer_->invalidate();
    count_ = kCountdownSeconds;
    timer_ = scheduleTimer(1.0, true, [this](Timer&) { countDown(); });
    // Fires at once: starting from kCountdownSeconds, the title shows one less right away, and the
    // button is disabled before the first second passes.
    timer_->fire();
}

void EnterCodeBoard::countDown()
{
    --count_;
    // At zero or below, the count stays at 0, the timer stops and the button takes taps again;
    // only then can a resend be made.
    if (count_ <= 0) {
        count_ = 0;
        if (timer_) timer_->invalidate();
        btnSend_->setTitle(kReadyTitle);
        btnSend_->setUserInteractionEnabled(true);
        return;
    }
    btnSend_->setTitle(waitTitle(count_));
    btnSend_->setUserInteractionEnabled(false);
}

void EnterCodeBoard::sendCode()
{
    sendingCode_ = true;
    // Never a session, not even for a signed-in user: the sign stands for the caller.
    ServerRequest::anonymous(this, kSendSmsPath)
        .field("phone", strPhone_)
        .field("smsType", kSmsType)
        .field("sign", SmsSign::sign(strPhone_))
        .send(kTagSendCode);
}

void EnterCodeBoard::verifyCode()
{
    verifyingCode_ = true;
    // The trimmed code is kept so that the reset screen gets exactly the code the server checked,
    // even if the field changes in the meantime.
    checkedCode_ = FormText::trimmed(field_->text());
    ServerRequest::anonymous(this, kValidSmsPath)
        .field("phone", strPhone_)
        .field("smsType", kSmsType)
        .field("validCode", checkedCode_)
        .send(kTagVerifyCode);
}

void EnterCodeBoard::handleUISignal_EnterCodeBoard(UISignal& signal)
{
    if (signal.is(NEXT()))
        next();
    else if (signal.is(RESEND()))
        resend();
}

void EnterCodeBoard::next()
{
    // A second tap while a check is out does nothing.
    if (verifyingCode_) return;
    if (FormText::trimmed(field_->text()).empty()) {
        ToastCenter::shared().showFailure("请输入验证码");
        return;
    }
    field_->endEditing(true);
    verifyCode();
}

// A press while the last code request is still out is one press too many.
void EnterCodeBoard::resend()
{
    // The resend button only takes taps once the countdown has reached zero; this also holds back
    // a tap while the first send is unanswered.
    if (sendingCode_) return;
    field_->endEditing(true);
    btnSend_->setTitle(waitTitle(kCountdownSeconds));
    startCountdown();
    sendCode();
}

void EnterCodeBoard::handleRequest(FormRequest& request)
{
    if (!request.failed() && !request.succeeded()) return;
    // Any tag other than the check's is taken as the send, and its flag is cleared whether the
    // request failed or succeeded.
    bool verifying = request.tag() == kTagVerifyCode;
    (verifying ? verifyingCode_ : sendingCode_) = false;
    // A lost request shows nothing; the countdown goes on.
    if (request.failed()) return;

    auto reply = ReplyHandler::handle(request);
    // Every refusal is a failure to the user, "no data" and 110 included.
    if (reply.outcome == ReplyHandler::Outcome::NoData)
        ToastCenter::shared().showFailure(reply.envelope.errorMessage());
    // An accepted send needs nothing further; only an accepted check moves on.
    if (reply.succeeded() && verifying) codeAccepted();
}

void EnterCodeBoard::codeAccepted()
{
    auto reset = make<ResetPasswordBoard>();
    reset->setStrPhone(strPhone_);
    reset->setStrCode(checkedCode_);
    // Pushed with animation; with no stack nothing opens.
    if (auto* s = stack()) s->push(reset, true);
}
