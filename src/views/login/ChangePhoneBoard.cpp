/*
 * Takes the current password, a new 11-digit number and the SMS code sent to that number, and
 * submits them in a session request; on acceptance the number is patched into the login store. The
 * code button sends an anonymous SMS request. Once that request is accepted, a one-second step
 * repeated by the main run loop counts count_ down and shows it in `time`. count_ equals
 * kCountFrom only while no countdown runs, and requestCode uses that, together with
 * codeOutstanding_, to hold back a second request. Both replies come through handleRequest and are
 * told apart by their tags.
 */
#include "views/login/ChangePhoneBoard.h"

#include "core/BaseButton.h"
#include "core/BaseLabel.h"
#include "core/LoginStore.h"
#include "core/ServerRequest.h"
#include "platform/base/RunLoop.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/AlertBox.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Image.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/SignalLabel.h"
#include "platform/ui/SignalTextField.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "views/login/AccountReply.h"
#include "core/ScreenPop.h"
#include "views/login/SmsSign.h"
#include "views/login/FormText.h"

using namespace platform;

namespace {

constexpr const char* kSmsPath = "app/user/send_sms.action";
constexpr const char* kResetPhonePath = "app/user/reset_phone.action";
constexpr const char* kSmsTypePhoneChange = "3";
constexpr const char* kCountDownCall = "countDown";
constexpr size_t kPhoneLength = 11;
constexpr const char* kBadPhone = "请输入正确的手机号码";

// A refusal with ERRCODE 110 passes in silence; a lost connection shows nothing.
const ReplyHandler::Rules kChangePhoneRules{ReplyHandler::Rules::OnFailure::DismissTipOnly,
                                 ReplyHandler::Rules::Pass110::ErrorCode,
                                 ReplyHandler::Rules::FailureTip::Failure};

}  // namespace

const ClassInfo& ChangePhoneBoard::classInfo()
{
    static const ClassInfo info("ChangePhoneBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &ChangePhoneBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &ChangePhoneBoard::handleUISignal_NaviBar),
                                    handler("ChangePhoneBoard", &ChangePhoneBoard::handleUISignal_ChangePhoneBoard),
                                });
    return info;
}

std::string ChangePhoneBoard::CODE() { return signalName("ChangePhoneBoard", "CODE"); }
std::string ChangePhoneBoard::DONE() { return signalName("ChangePhoneBoard", "DONE"); }
std::string ChangePhoneBoard::HIDE() { return signalName("ChangePhoneBoard", "HIDE"); }

// Only the address of this int matters: it is the key under which the delayed steps are filed and
// later cancelled.
ChangePhoneBoard::ChangePhoneBoard() : countdownTarget_(std::make_shared<int>(0)) {}

// Drops any step still waiting, so none runs after the screen is gone.
ChangePhoneBoard::~ChangePhoneBoard() { cancelCountDown(); }

void ChangePhoneBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("更换手机号");
        createViews();
    }
}

void ChangePhoneBoard::handleUISignal_NaviBar(UISignal& signal)
{
    if (signal.is(NaviBar::LEFT_TOUCHED()))
        if (auto* s = stack()) s->pop(true);
}

void ChangePhoneBoard::createViews()
{
    View* v = view();
    // Taps on the screen's view send HIDE, which takes the keyboard from all three fields.
    v->setTapSignal(HIDE());
    const char* titles[] = {"原密码:", "手机:", "验证码:"};
    // The rows sit at y 20, 65 and 110, all starting at x 75. The number field ends at 195,
    // leaving room for the code button at 200; the code field ends at 140, just ahead of the
    // countdown label at 145.
    const double widths[] = {235, 120, 65};
    for (int i = 0; i < 3; ++i) {
        double y = 20.0 + 45 * i;
        auto label = BaseLabel::initLabel(titles[i], Font::system(14), Color::black(), TextAlignment::Left);
        label->setFrame({20, y, 100, 30});
        v->addSubview(label);
        field[i] = make<SignalTextField>(Rect{75, y, widths[i], 30});
        field[i]->setBorderColor(Color::rgb(128, 128, 128));
        field[i]->setBorderWidth(0.5);
        field[i]->setCornerRadius(3);
        v->addSubview(field[i]);
    }
    field[0]->setSecureTextEntry(true);
    field[1]->setMaxLength(kPhoneLength);
    field[1]->setKeyboardType(KeyboardType::NumberPad);
    field[2]->setKeyboardType(KeyboardType::NumberPad);

    // Sits on the number's row (y 63 against the row's 65).
    auto code = make<BaseButton>(Rect{200, 63, 110, 35});
    code->setTitle("获取验证码");
    code->setBackgroundColor(Color::rgb(58, 164, 40));
    code->setCornerRadius(3);
    code->setSignal(CODE());
    v->addSubview(code);

    // Starts at kCountFrom, the value shown whenever no countdown runs.
    time = BaseLabel::initLabel(std::to_string(kCountFrom), Font::system(12), Color::rgb(255, 0, 0), TextAlignment::Right);
    time->setFrame({145, 110, 25, 30});
    v->addSubview(time);
    auto after = BaseLabel::initLabel("秒后点击重新发送验证码", Font::system(12), Color::rgb(128, 128, 128),
                                      TextAlignment::Left);
    // Starts just right of the 25-wide seconds label, with a 2-point gap.
    after->setFrame({145 + 25 + 2, 110, 200, 30});
    v->addSubview(after);

    auto done = BaseButton::initBaseBtn(Image::named("btn1"), nullptr, "完 成", Color::white(), Font::system(24));
    done->setFrame({10, 180, 300, 40});
    done->setSignal(DONE());
    v->addSubview(done);
}

void ChangePhoneBoard::handleUISignal_ChangePhoneBoard(UISignal& signal)
{
    if (signal.is(CODE())) {
        requestCode();
    } else if (signal.is(DONE())) {
        changePhone();
    } else if (signal.is(HIDE())) {
        for (auto& f : field) f->resignFirstResponder();
    }
}

// The code request goes out as before sign-in: no user id, no session.
void ChangePhoneBoard::requestCode()
{
    const std::string& phone = field[1]->text();
    // Checked before the countdown, so a wrong number is reported even while a resend is held
    // back.
    if (FormText::length(phone) != kPhoneLength) {
        ToastCenter::shared().showMessage(kBadPhone);
        return;
    }
    // A running countdown or an unanswered request makes the tap do nothing, with no message.
    if (count_ != kCountFrom || codeOutstanding_) return;
    codeOutstanding_ = true;
    ServerRequest::anonymous(this, kSmsPath)
        .field("phone", phone)
        .field("smsType", kSmsTypePhoneChange)
        .field("sign", SmsSign::sign(phone))
        .send(kTagCode);
}

// The texts go as typed; the first failing check ends it.
void ChangePhoneBoard::changePhone()
{
    const std::string& password = field[0]->text();
    const std::string& phone = field[1]->text();
    const std::string& code = field[2]->text();
    const char* refusal = nullptr;
    // Only emptiness and the number's length are checked; the password and code get no other
    // check.
    if (password.empty())
        refusal = "请输入原密码";
    else if (FormText::length(phone) != kPhoneLength)
        refusal = kBadPhone;
    else if (code.empty())
        refusal = "请输入验证码";
    if (refusal) {
        ToastCenter::shared().showMessage(refusal);
        return;
    }
    // Unlike the code request, this one carries the session.
    ServerRequest::withSession(this, kResetPhonePath)
        .field("phone", phone)
        .userId()
        .field("password", password)
        .field("validCode", code)
        .send(kTagResetPhone);
}

void ChangePhoneBoard::handleRequest(FormRequest& request)
{
    // Cleared by any finished code request, accepted or not, before the reply is handled, so a
    // failed request does not leave the button dead. Replies that have not finished leave it set.
    if (request.tag() == kTagCode && (request.failed() || request.succeeded())) codeOutstanding_ = false;
    ReplyHandler::Reply reply = AccountReply::handle(request, kChangePhoneRules);
    if (!reply.succeeded()) return;
    // Each reply is told apart by the tag its request was sent with.
    if (reply.tag == kTagCode)
        codeSent();
    else if (reply.tag == kTagResetPhone)
        phoneChanged(request);
}

void ChangePhoneBoard::codeSent()
{
    ToastCenter::shared().showMessage("验证码发送成功");
    // A step left from an earlier code is dropped before the count restarts, so two chains never
    // run together.
    cancelCountDown();
    count_ = kCountFrom;
    // Trace: one second later count_ is 59 and shown; at 60 seconds it shows 0; at 61 it drops to
    // -1, so the countdown ends and count_ is back at 60, and a new code may be asked for.
    scheduleCountDown();
}

// The number stored is the one the accepted request carried, whatever the field holds now.
void ChangePhoneBoard::phoneChanged(const FormRequest& request)
{
    std::string sent;
    // If the name appears twice the last value wins; if it is absent the patch stores an empty
    // number.
    for (const auto& [name, value] : request.fields())
        if (name == "phone") sent = value;
    LoginStore::storeAcceptedPatch(Value::dict({{"phone", sent}}));
    AlertBox::showMessage("更改手机号成功");
    ScreenPop::popIfOnTop(*this);
}

void ChangePhoneBoard::countDown()
{
    // Each step either schedules the next one or, once below zero, ends the chain and restores the
    // idle value.
    --count_;
    if (count_ >= 0) {
        time->setText(std::to_string(count_));
        scheduleCountDown();
    } else {
        cancelCountDown();
        count_ = kCountFrom;
        time->setText(std::to_string(kCountFrom));
    }
}

void ChangePhoneBoard::scheduleCountDown()
{
    // Held weakly so a pending step does not keep the screen alive; if the screen is gone when the
    // step fires, nothing happens.
    std::weak_ptr<Responder> weakSelf = weak_from_this();
    RunLoop::main().performAfter(countdownTarget_, kCountDownCall, Value(), seconds(1), [weakSelf](const Value&) {
        if (auto self = weakSelf.lock()) std::static_pointer_cast<ChangePhoneBoard>(self)->countDown();
    });
}

// Needs the same target and call name that performAfter was given.
void ChangePhoneBoard::cancelCountDown() { RunLoop::main().cancelPerform(countdownTarget_.get(), kCountDownCall); }
