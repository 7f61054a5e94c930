/*
 * Asks the signed-in user for the old password and for the new one twice, checks them on the
 * device and sends them in a signed-in request. The three secure fields sit inside one background
 * image. The confirm button sends the screen's SET signal, which runs changePassword. A reply
 * reaches handleRequest, where AccountReply and kChangePasswordRules deal with refusals; an
 * accepted change takes the screen off the stack and shows an alert.
 */
#include "views/login/ChangePasswordBoard.h"

#include "core/BaseButton.h"
#include "core/ServerRequest.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/AlertBox.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/SignalTextField.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "views/login/AccountReply.h"
#include "core/ScreenPop.h"
#include "views/login/FormText.h"

using namespace platform;

namespace {

constexpr const char* kChangePasswordPath = "app/user/upd_user_pwd.action";

// STATUS 110, and a refusal with ERRCODE 110, pass in silence; a lost connection shows nothing.
const ReplyHandler::Rules kChangePasswordRules{ReplyHandler::Rules::OnFailure::DismissTipOnly,
                                 ReplyHandler::Rules::Pass110::StatusOrErrorCode,
                                 ReplyHandler::Rules::FailureTip::Failure};

}  // namespace

const ClassInfo& ChangePasswordBoard::classInfo()
{
    static const ClassInfo info("ChangePasswordBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &ChangePasswordBoard::handleUISignal_ScreenBoard),
                                    handler("ChangePasswordBoard", &ChangePasswordBoard::handleUISignal_ChangePasswordBoard),
                                });
    return info;
}

std::string ChangePasswordBoard::SET() { return signalName("ChangePasswordBoard", "SET"); }

void ChangePasswordBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("修改密码");
        // Light grey behind the image panel and the button.
        view()->setBackgroundColor(Color::rgb(242, 242, 242));
        createViews();
    }
}

void ChangePasswordBoard::createViews()
{
    auto background = std::make_shared<ImageView>(Rect{25, 20, 270, 122});
    background->setImageNamed("change_pwd_bg");
    // Turned on so that touches reach the fields, which are placed inside the image rather than on
    // the screen's view.
    background->setUserInteractionEnabled(true);
    for (int i = 0; i < 3; ++i) {
        // Frames are in the image's coordinates: three 40-high rows at y 0, 40 and 80 fill 120 of
        // its 122 points, each starting 85 in.
        field[i] = make<SignalTextField>(Rect{85, 40.0 * i, 180, 40});
        field[i]->setFont(Font::system(15));
        field[i]->setClearButtonMode(ViewMode::WhileEditing);
        field[i]->setSecureTextEntry(true);
        background->addSubview(field[i]);
    }
    view()->addSubview(background);

    auto done = BaseButton::initBaseBtn(Image::named("btn1"), nullptr, "确 定", Color::white(), Font::system(24));
    done->setFrame({25, 172, 270, 40});
    done->setSignal(SET());
    view()->addSubview(done);
}

void ChangePasswordBoard::handleUISignal_ChangePasswordBoard(UISignal& signal)
{
    if (signal.is(SET())) changePassword();
}

// The three texts are checked and sent trimmed; the first failing check ends it.
void ChangePasswordBoard::changePassword()
{
    std::string oldPassword = FormText::trimmed(field[0]->text());
    std::string newPassword = FormText::trimmed(field[1]->text());
    std::string confirmation = FormText::trimmed(field[2]->text());
    const char* refusal = nullptr;
    // Checked in this order, so with every field empty only the old-password message shows. The
    // match is tested last and on trimmed text, so "abc " and "abc" count as equal.
    if (oldPassword.empty())
        refusal = "请输入旧密码";
    else if (newPassword.empty())
        refusal = "请输入新密码";
    else if (confirmation.empty())
        refusal = "请输入确认密码";
    else if (newPassword != confirmation)
        refusal = "两次密码输入不一致";
    if (refusal) {
        ToastCenter::shared().showFailure(refusal);
        return;
    }
    // The keyboard goes away only once every check passes, so a refused entry can be corrected at
    // once.
    for (auto& f : field) f->resignFirstResponder();
    ServerRequest::signedIn(this, kChangePasswordPath)
        .field("oldPassword", oldPassword)
        .field("newPassword", newPassword)
        .field("confirmPwd", confirmation)
        .send(kTagChangePassword);
}

void ChangePasswordBoard::handleRequest(FormRequest& request)
{
    // There is no tag test, because this screen sends only this one request; refusals and failures
    // are dealt with inside AccountReply::handle.
    if (!AccountReply::handle(request, kChangePasswordRules).succeeded()) return;
    // The screen leaves first, then the alert is shown.
    ScreenPop::popIfOnTop(*this);
    AlertBox::showMessage("修改密码成功");
}
