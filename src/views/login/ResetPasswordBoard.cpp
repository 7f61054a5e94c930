/*
 * Third step of the password recovery. On CREATE_VIEWS it builds two secure fields on a background
 * image and a confirm button whose SET signal runs set. set checks the trimmed entries and sends
 * the phone, the code and both entries to the reset path. handleRequest clears requesting_ once
 * the request ends, and on success pushes the success board with the sent password and the phone.
 * The navigation bar's left button pops this board.
 */
#include "views/login/ResetPasswordBoard.h"

#include "core/BaseButton.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/SignalTextField.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/View.h"
#include "views/login/FormText.h"
#include "views/login/RecoveryLook.h"
#include "views/login/ResetPasswordSuccessBoard.h"

using namespace platform;

namespace {
constexpr const char* kResetPath = "app/user/reset_pwd.action";
}

const ClassInfo& ResetPasswordBoard::classInfo()
{
    static const ClassInfo info("ResetPasswordBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &ResetPasswordBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &ResetPasswordBoard::handleUISignal_NaviBar),
                                    handler("ResetPasswordBoard", &ResetPasswordBoard::handleUISignal_ResetPasswordBoard),
                                });
    return info;
}

std::string ResetPasswordBoard::SET() { return signalName("ResetPasswordBoard", "SET"); }

void ResetPasswordBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    BaseBoard::handleUISignal_ScreenBoard(signal);
    // The base handler sees every signal; the content is built only on CREATE_VIEWS.
    if (!signal.is(CREATE_VIEWS())) return;
    view()->setBackgroundColor(RecoveryLook::background());
    setTitle("重置密码");
    loadContent();
    showBackBtn();
    showNaviBar();
}

void ResetPasswordBoard::handleUISignal_NaviBar(UISignal& signal)
{
    if (!signal.is(NaviBar::LEFT_TOUCHED())) return;
    if (auto* s = stack()) s->pop(true);
}

void ResetPasswordBoard::loadContent()
{
    View* v = view();
    auto background = make<ImageView>(Image::named("reset_bg"));
    background->setFrame({25, 20, 271, 80});
    background->setUserInteractionEnabled(true);
    v->addSubview(background);
    for (size_t i = 0; i < field_.size(); ++i) {
        // The fields stack 40 points apart inside the 80-point-tall background, at y 0 and 40.
        auto field = make<SignalTextField>(Rect{85, 40 * static_cast<double>(i), 180, 40});
        RecoveryLook::styleInput(*field, "", 0);
        field->setSecureTextEntry(true);
        background->addSubview(field);
        field_[i] = field;
    }

    auto set = RecoveryLook::wideButton("确 定");
    set->setFrame({25, 130, 270, 40});
    set->setSignal(SET());
    v->addSubview(set);
}

void ResetPasswordBoard::handleUISignal_ResetPasswordBoard(UISignal& signal)
{
    if (signal.is(SET())) set();
}

void ResetPasswordBoard::set()
{
    if (requesting_) return;
    std::string password = FormText::trimmed(field_[0]->text());
    std::string confirmation = FormText::trimmed(field_[1]->text());
    // The checks run in order and only the first failure is shown: an empty new password, then an
    // empty confirmation, then a mismatch. For example, "abc" and "abd" give "两次密码输入不一致".
    const char* failed = password.empty()             ? "请输入新密码"
                         : confirmation.empty()       ? "请输入确认密码"
                         : password != confirmation   ? "两次密码输入不一致"
                                                      : nullptr;
    if (failed) {
        ToastCenter::shared().showFailure(failed);
        return;
    }
    for (const auto& field : field_) field->endEditing(true);
    // Set only after the checks pass, so a failed check leaves the button usable.
    requesting_ = true;
    // The trimmed value is kept because it is what the request sends.
    sentPassword_ = password;
    ServerRequest::anonymous(this, kResetPath)
        .field("phone", strPhone_)
        .field("validCode", strCode_)
        .field("newPassword", password)
        .field("confirmPwd", confirmation)
        .send(kTagReset);
}

void ResetPasswordBoard::handleRequest(FormRequest& request)
{
    // A call for a request that has neither failed nor succeeded changes nothing and leaves
    // requesting_ set.
    if (!request.failed() && !request.succeeded()) return;
    requesting_ = false;
    // A lost request shows nothing; the form stays for another try.
    if (request.failed()) return;

    ReplyHandler::Rules rules;
    rules.pass110 = ReplyHandler::Rules::Pass110::StatusOrErrorCode;
    auto reply = ReplyHandler::handle(request, rules);
    // "No data" is a refusal here, unless its code is the silent one.
    if (reply.outcome == ReplyHandler::Outcome::NoData &&
        reply.envelope.errorCode() != ReplyEnvelope::kStatusPassedOver)
        ToastCenter::shared().showFailure(reply.envelope.errorMessage());
    // Only a success moves on; a refusal leaves this form in place with requesting_ cleared.
    if (reply.succeeded()) passwordReset();
}

void ResetPasswordBoard::passwordReset()
{
    auto done = make<ResetPasswordSuccessBoard>();
    // The success board is pushed before its phone and password are set; its login reads them only
    // when its button is pressed.
    if (auto* s = stack()) s->push(done, true);
    done->setStrPassword(sentPassword_);
    done->setStrPhone(strPhone_);
    ToastCenter::shared().showMessage("修改密码成功");
}
