/*
 * Runs the sign-in screen: on view creation it builds two bordered text fields with left icons, a
 * sign-in button and two link labels. Their signals lead to sending the login, or to pushing the
 * recovery or appeal screen with the phone as it is typed now. Only one login is out at a time
 * under signingIn_, which handleRequest clears once a reply settles; a success stores the login
 * and opens the main screen on the same stack. dictUser_ and dictSchool_ have to be set before the
 * views are created.
 */
#include "views/login/LoginBoard.h"

#include "core/BaseButton.h"
#include "core/BaseLabel.h"
#include "core/LoginStore.h"
#include "core/Navigation.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/View.h"
#include "views/login/AppealBoard.h"
#include "views/login/FindPasswordBoard.h"

using namespace platform;

namespace {
// Relative to the school's service URL, which sendLogin sets as the base.
constexpr const char* kLoginPath = "app/user/login.action";
// Icon names in FieldIndex order: phone first, then password.
constexpr const char* kFieldImages[] = {"login1", "login2"};
}  // namespace

const ClassInfo& LoginBoard::classInfo()
{
    static const ClassInfo info("LoginBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &LoginBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &LoginBoard::handleUISignal_NaviBar),
                                    handler("LoginBoard", &LoginBoard::handleUISignal_LoginBoard),
                                });
    return info;
}

std::string LoginBoard::DONE() { return signalName("LoginBoard", "DONE"); }
std::string LoginBoard::FORGET() { return signalName("LoginBoard", "FORGET"); }
std::string LoginBoard::APPEAL() { return signalName("LoginBoard", "APPEAL"); }

// An out-of-range index gives nullptr; an index in range also gives nullptr until createViews has
// filled the array.
TextField* LoginBoard::field(int index) const
{
    if (index < 0 || index >= kFieldCount) return nullptr;
    return field_[static_cast<size_t>(index)].get();
}

void LoginBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    BaseBoard::handleUISignal_ScreenBoard(signal);
    if (signal.is(CREATE_VIEWS())) createViews();
}

void LoginBoard::handleUISignal_NaviBar(UISignal& signal)
{
    if (signal.is(NaviBar::LEFT_TOUCHED()))
        if (auto* s = stack()) s->pop(true);
}

void LoginBoard::createViews()
{
    showNaviBar();
    showBackBtn();
    setTitle("登录");

    View* v = view();
    double width = v->width();
    for (int i = 0; i < kFieldCount; ++i) {
        // The fields stack 50 apart from y 20: the phone field spans 20 to 55 and the password
        // field 70 to 105, each 20 in from both sides.
        auto text = std::make_shared<TextField>(Rect{20, 20.0 + 50 * i, width - 40, 35});
        text->setBorderWidth(0.5);
        text->setBorderColor(Color::rgb(128, 128, 128));
        text->setCornerRadius(3);
        text->setDelegate(this);
        auto icon = std::make_shared<ImageView>(Rect{0, 0, 35, 35});
        icon->setImage(Image::named(kFieldImages[i]));
        text->setLeftView(icon, ViewMode::Always);
        v->addSubview(text);
        field_[static_cast<size_t>(i)] = text;
    }
    // Only a text is a phone number to offer; a number or nothing leaves the field empty.
    if (dictUser_["phone"].isText()) field_[kFieldPhone]->setText(dictUser_["phone"].toText());
    field_[kFieldPassword]->setSecureTextEntry(true);

    auto done = BaseButton::initBaseBtn(Image::named("btn1"), nullptr, "登录", Color::white(), Font::system(24));
    // Placed 40 below the password field's bottom, so at y 145 with the frames above.
    done->setFrame({20, field_[kFieldPassword]->frame().maxY() + 40, width - 40, 40});
    done->setSignal(DONE());
    v->addSubview(done);

    // Both links share one row 20 below the button: "手机号占用" on the left and "忘记密码" on the right.
    double linksTop = done->frame().maxY() + 20;
    auto forget = BaseLabel::initLabel("忘记密码", Font::system(16), Color::black(), TextAlignment::Center);
    forget->setFrame({width - 120, linksTop, 120, 25});
    forget->setTapSignal(FORGET());
    v->addSubview(forget);
    auto appeal = BaseLabel::initLabel("手机号占用", Font::system(16), Color::black(), TextAlignment::Center);
    appeal->setFrame({10, linksTop, 120, 25});
    appeal->setTapSignal(APPEAL());
    v->addSubview(appeal);
}

void LoginBoard::handleUISignal_LoginBoard(UISignal& signal)
{
    if (signal.is(DONE())) {
        sendLogin();
    } else if (signal.is(FORGET())) {
        auto recovery = make<FindPasswordBoard>();
        // The recovery starts from the number typed now, not from the record's phone.
        recovery->setStrPhone(field(kFieldPhone)->text());
        if (auto* s = stack()) s->push(recovery, true);
    } else if (signal.is(APPEAL())) {
        auto appeal = make<AppealBoard>();
        appeal->setStrPhone(field(kFieldPhone)->text());
        // The appeal gets the record's id as text.
        appeal->setStrUid(dictUser_["id"].toText());
        if (auto* s = stack()) s->push(appeal, true);
    }
}

// No local checks: empty fields go out empty. A second tap while the first sign-in is out
// would bring a second success, and the main screen can stand on the stack only once.
void LoginBoard::sendLogin()
{
    if (signingIn_) return;
    signingIn_ = true;
    ServerRequest::anonymous(this, kLoginPath)
        .base(dictSchool_["schoolServiceURL"].toText())
        .field("phone", field_[kFieldPhone]->text())
        .field("password", field_[kFieldPassword]->text())
        .field("verificationType", dictSchool_["verificationType"])
        .field("verificationUrl", dictSchool_["verificationUrl"])
        .field("userLevel", dictUser_["userLevel"])
        .send(kTagLogin);
}

void LoginBoard::handleRequest(FormRequest& request)
{
    ReplyHandler::Rules rules;
    // These rules differ from the defaults only in how a 110 is passed.
    rules.pass110 = ReplyHandler::Rules::Pass110::StatusOrErrorCode;
    auto reply = ReplyHandler::handle(request, rules);
    // A pending reply changes nothing, so the flag stays set until the request settles.
    if (reply.outcome == ReplyHandler::Outcome::Pending) return;
    // Cleared on success and failure alike, so the button works again after a failed sign-in;
    // replies with other tags leave the flag alone.
    if (reply.tag == kTagLogin) signingIn_ = false;
    if (reply.succeeded() && reply.tag == kTagLogin) signedIn(reply.envelope);
}

void LoginBoard::signedIn(const ReplyEnvelope& reply)
{
    // A success without a usable own record stores nothing and is reported as the network
    // failure it most likely is.
    if (!LoginStore::storeLogin(reply)) {
        ReplyHandler::showNetworkAlert();
        return;
    }
    // The keyboard goes with the typing: the main screen's first picture shows its tab bar.
    view()->endEditing(true);
    Navigation::openMainScreen(stack());
}
