/*
 * Sign-up form with phone, password and confirmation rows, a background tap that ends editing, and
 * a done button. DONE runs firstFailedCheck and, when it passes, sendSignup posts the fields along
 * with values from dictUser_, dictSchool_ and SignupCode. handleRequest clears requesting_ once
 * the reply is no longer pending, and passes a success tagged kTagRegister to signedUp. signedUp
 * stores the login and opens the main screen.
 */
#include "views/login/SignupBoard.h"

#include "core/BaseButton.h"
#include "core/BaseLabel.h"
#include "core/LoginStore.h"
#include "core/Navigation.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/AlertBox.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Image.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/View.h"
#include "views/login/FormText.h"
#include "views/login/SignupCode.h"

using namespace platform;

namespace {

constexpr const char* kRegisterPath = "app/user/register.action";
// One title per row, in the same order as field_.
constexpr const char* kRowTitles[] = {"手机:", "密码:", "确认:"};

ReplyHandler::Rules signupReplyRules()
{
    // Default rules with only pass110 changed; handleRequest builds them fresh for each reply.
    ReplyHandler::Rules rules;
    rules.pass110 = ReplyHandler::Rules::Pass110::StatusOrErrorCode;
    return rules;
}

}  // namespace

const ClassInfo& SignupBoard::classInfo()
{
    static const ClassInfo info("SignupBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &SignupBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &SignupBoard::handleUISignal_NaviBar),
                                    handler("SignupBoard", &SignupBoard::handleUISignal_SignupBoard),
                                });
    return info;
}

std::string SignupBoard::DONE() { return signalName("SignupBoard", "DONE"); }
std::string SignupBoard::HIDE() { return signalName("SignupBoard", "HIDE"); }

void SignupBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    BaseBoard::handleUISignal_ScreenBoard(signal);
    if (!signal.is(CREATE_VIEWS())) return;
    showNaviBar();
    showBackBtn();
    setTitle("注册");
    loadContent();
}

void SignupBoard::handleUISignal_NaviBar(UISignal& signal)
{
    if (!signal.is(NaviBar::LEFT_TOUCHED())) return;
    if (auto* s = stack()) s->pop(true);
}

void SignupBoard::loadContent()
{
    View* v = view();
    v->setTapSignal(HIDE());
    for (size_t i = 0; i < field_.size(); ++i) {
        // The rows are 45 points apart starting at y 20, giving 20, 65 and 110.
        double y = 20 + 45 * static_cast<double>(i);
        auto label = BaseLabel::initLabel(kRowTitles[i], Font::system(14), Color::black(), TextAlignment::Left);
        label->setFrame({20, y, 100, 30});
        v->addSubview(label);

        auto field = make<TextField>(Rect{75, y, 220, 30});
        field->setBorderWidth(0.5);
        field->setBorderColor(Color::rgb(128, 128, 128));
        field->setCornerRadius(3);
        v->addSubview(field);
        field_[i] = field;
    }
    const Value& phone = dictUser_["phone"];
    // The phone is filled in from the user record only when the school checks the confirmation and
    // the stored value is text.
    if (confirmationRequired() && phone.isText()) field_[0]->setText(phone.toText());
    field_[0]->setKeyboardType(KeyboardType::NumberPad);
    field_[1]->setSecureTextEntry(true);
    field_[2]->setSecureTextEntry(true);

    auto done = BaseButton::initBaseBtn(Image::named("btn1"), nullptr, "完 成", Color::white(), Font::system(24));
    // The button sits at y 250, below the last row, which ends at 140.
    done->setFrame({10, 250, 300, 40});
    done->setSignal(DONE());
    v->addSubview(done);
}

// Schools of verification type "1" check no confirmation; the row still shows and is sent.
bool SignupBoard::confirmationRequired() const { return dictSchool_["verificationType"].toText() != "1"; }

void SignupBoard::handleUISignal_SignupBoard(UISignal& signal)
{
    if (signal.is(HIDE())) {
        // The null check covers a HIDE that arrives before loadContent has made the fields.
        for (const auto& field : field_)
            if (field) field->endEditing(true);
    } else if (signal.is(DONE())) {
        // A tap while a sign-up is pending does nothing.
        if (requesting_) return;
        std::string failed = firstFailedCheck();
        if (!failed.empty()) {
            ToastCenter::shared().showMessage(failed);
            return;
        }
        sendSignup();
    }
}

// The phone number is checked trimmed but sent as typed; the passwords are taken as typed.
std::string SignupBoard::firstFailedCheck() const
{
    // The trimmed number must have a FormText length of exactly 11, so " 12345678901 " passes but
    // is still sent with its spaces.
    if (FormText::length(FormText::trimmed(field_[0]->text())) != 11) return "请输入正确的手机号码";
    const std::string& password = field_[1]->text();
    if (password.empty()) return "请输入密码";
    // For verification type "1" the confirmation is not checked at all, so an empty or mismatched
    // confirmation passes and is sent as typed.
    if (!confirmationRequired()) return {};
    const std::string& confirmation = field_[2]->text();
    if (confirmation.empty()) return "请输入重复密码";
    if (confirmation != password) return "两次密码输入不一致,请重新输入";
    return {};
}

void SignupBoard::sendSignup()
{
    // Cleared in handleRequest once the reply is no longer pending.
    requesting_ = true;
    ServerRequest::anonymous(this, kRegisterPath)
        .field("phone", field_[0]->text())
        .field("id", dictUser_["id"])
        .field("validStr", dictUser_["validStr"])
        .field("validCode", SignupCode::code())
        .field("password", field_[1]->text())
        .field("confirmPassword", field_[2]->text())
        .field("verificationType", dictSchool_["verificationType"])
        .field("verificationUrl", dictSchool_["verificationUrl"])
        .field("userLevel", dictUser_["userLevel"])
        .field("username", dictUser_["userName"])
        .send(kTagRegister);
}

void SignupBoard::handleRequest(FormRequest& request)
{
    auto reply = ReplyHandler::handle(request, signupReplyRules());
    if (reply.outcome == ReplyHandler::Outcome::Pending) return;
    requesting_ = false;
    // A failure or another tag only clears requesting_; this method adds no message of its own.
    if (reply.succeeded() && reply.tag == kTagRegister) signedUp(reply.envelope);
}

void SignupBoard::signedUp(const ReplyEnvelope& reply)
{
    // A success without a usable record stores nothing and must not open the main screen.
    if (!LoginStore::storeLogin(reply)) {
        ReplyHandler::showNetworkAlert();
        return;
    }
    // The success message is shown before the main screen opens on this board's stack.
    AlertBox::showMessage("注册成功");
    Navigation::openMainScreen(stack());
}
