#include "public/SettingBoard.h"

#include "core/BaseButton.h"
#include "core/BaseLabel.h"
#include "core/LoginStore.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/AlertBox.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/SignalScrollView.h"
#include "platform/ui/UISignal.h"
#include "views/login/AccountSafeBoard.h"
#include "views/login/PrivacySettingBoard.h"

using namespace platform;

namespace {
constexpr double kRowHeight = 60;
// Schools of this verification type keep their accounts elsewhere: no account safety here.
constexpr const char* kNoAccountSafety = "1";
}  // namespace

const ClassInfo& SettingBoard::classInfo()
{
    static const ClassInfo info("SettingBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &SettingBoard::handleUISignal_ScreenBoard),
                                    handler("SettingBoard", &SettingBoard::handleUISignal_SettingBoard),
                                });
    return info;
}

std::string SettingBoard::SAFE() { return signalName("SettingBoard", "SAFE"); }
std::string SettingBoard::PRIVACY() { return signalName("SettingBoard", "PRIVACY"); }
std::string SettingBoard::ALERT() { return signalName("SettingBoard", "ALERT"); }
std::string SettingBoard::LOGOUT() { return signalName("SettingBoard", "LOGOUT"); }

void SettingBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("设置");
        createViews();
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
        applyVerificationType();
    }
}

void SettingBoard::createViews()
{
    myScrollView = make<SignalScrollView>(view()->bounds());
    view()->addSubview(myScrollView);
    btnAccount = addRow(10, "账号与安全", SAFE());
    btnPrivacy = addRow(10 + kRowHeight + 20, "隐私", PRIVACY());

    auto logout = BaseButton::initBaseBtn(Image::named("btn1"), nullptr, "退出登录", Color::white(), Font::system(24));
    logout->setFrame({10, 350, 300, 40});
    logout->setSignal(ALERT());
    myScrollView->addSubview(logout);
}

std::shared_ptr<SignalButton> SettingBoard::addRow(double y, const std::string& text, const std::string& signal)
{
    auto row = BaseButton::initBaseBtn(Image::named("setting_btn"), Image::named("setting_btn_pre"));
    row->setFrame({10, y, 300, kRowHeight});
    auto label = BaseLabel::initLabel(text, Font::system(14), Color::black(), TextAlignment::Left);
    label->setFrame({20, 0, 200, kRowHeight});
    row->addSubview(label);
    auto arrow = std::make_shared<ImageView>(Rect{275, 0, 25, kRowHeight});
    arrow->setImageNamed("arrow");
    row->addSubview(arrow);
    row->setSignal(signal);
    myScrollView->addSubview(row);
    return row;
}

// Read at every showing: the stored school may have changed since the screen was built.
void SettingBoard::applyVerificationType()
{
    if (LoginStore::school()["verificationType"].toText() != kNoAccountSafety) return;
    btnAccount->setHidden(true);
    myScrollView->setContentOffset({0, kRowHeight});
    myScrollView->setScrollEnabled(false);
}

void SettingBoard::handleUISignal_SettingBoard(UISignal& signal)
{
    if (signal.is(SAFE())) {
        if (auto* s = stack()) s->push(make<AccountSafeBoard>(), true);
    } else if (signal.is(PRIVACY())) {
        if (auto* s = stack()) s->push(make<PrivacySettingBoard>(), true);
    } else if (signal.is(ALERT())) {
        confirmLogout();
    } else if (signal.is(LOGOUT())) {
        logout();
    }
}

void SettingBoard::confirmLogout()
{
    auto alert = make<AlertBox>("您确定要退出登录？", "");
    alert->addCancelButton("取消");
    alert->addButton("退出", LOGOUT());
    alert->showFor(this);
}

// Only the flag goes: the record, the school and the role stay until the next sign-in.
void SettingBoard::logout()
{
    if (auto* s = stack()) s->popToFirst(true);
    LoginStore::setHasLogin(false);
}

// This screen's replies are its own; none goes on to the base screen.
void SettingBoard::handleRequest(FormRequest&) {}
