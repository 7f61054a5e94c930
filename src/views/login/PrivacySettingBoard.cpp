/*
 * Runs the privacy screen: view creation builds a non-scrolling list of three rows, each a button
 * holding a label and a switch whose start state comes from the stored own record, plus a "完成" bar
 * button. "完成" sends the three switch states as "1" or "0" with the session and the user id. A
 * successful reply stores only the privacy fields that the request carried, shows a toast and pops
 * this screen if it is on top.
 */
#include "views/login/PrivacySettingBoard.h"

#include "core/BaseButton.h"
#include "core/BaseLabel.h"
#include "core/LoginStore.h"
#include "core/ServerRequest.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Image.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/SignalScrollView.h"
#include "platform/ui/SignalSwitch.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "views/login/AccountReply.h"
#include "core/ScreenPop.h"

using namespace platform;

namespace {

constexpr const char* kPrivacyPath = "app/user/upd_user_auth.action";
// Server field names, which are also the keys into the own record and the filter settingsAccepted
// applies; their order matches the rows.
constexpr const char* kPrivacyFields[] = {"friendAuth", "searchAuth", "noteAuth"};
constexpr double kPrivacyRowHeight = 60;

// STATUS 110, and a refusal with ERRCODE 110, pass in silence.
const ReplyHandler::Rules kPrivacyRules{ReplyHandler::Rules::OnFailure::Alert,
                                 ReplyHandler::Rules::Pass110::StatusOrErrorCode,
                                 ReplyHandler::Rules::FailureTip::Failure};

// Expects the switch to exist, so createViews has to have run before the settings are sent.
const char* flag(const std::shared_ptr<SignalSwitch>& s) { return s->isOn() ? "1" : "0"; }

}  // namespace

const ClassInfo& PrivacySettingBoard::classInfo()
{
    static const ClassInfo info("PrivacySettingBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &PrivacySettingBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &PrivacySettingBoard::handleUISignal_NaviBar),
                                });
    return info;
}

void PrivacySettingBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        createViews();
        showBackBtn();
        setTitle("隐私");
        showBarButton(BarSide::Right, BarButton::titled("完成"));
    } else if (signal.is(WILL_APPEAR())) {
        // The navigation bar is shown on every appearance, not only the first.
        showNavigationBar(true);
    }
}

// Back drops whatever was switched; "完成" sends it.
void PrivacySettingBoard::handleUISignal_NaviBar(UISignal& signal)
{
    if (signal.is(NaviBar::LEFT_TOUCHED())) {
        if (auto* s = stack()) s->pop(true);
    } else if (signal.is(NaviBar::RIGHT_TOUCHED())) {
        sendSettings();
    }
}

void PrivacySettingBoard::createViews()
{
    // The list fills the view's bounds; with scrolling off, only rows inside those bounds can be
    // reached.
    auto list = make<SignalScrollView>(view()->bounds());
    list->setScrollEnabled(false);
    view()->addSubview(list);
    switchFriend = addRow(*list, 0, "加我为朋友时需要验证", kPrivacyFields[0]);
    switchSearch = addRow(*list, 1, "可通过手机号搜索到我", kPrivacyFields[1]);
    switchNote = addRow(*list, 2, "笔记是否公开", kPrivacyFields[2]);
}

// The switch starts on and then follows the stored flag: "1" on, "0" or none off.
std::shared_ptr<SignalSwitch> PrivacySettingBoard::addRow(View& list, int row, const std::string& text,
                                                          const std::string& key)
{
    auto button = BaseButton::initBaseBtn(Image::named("setting_btn"), Image::named("setting_btn_pre"));
    // Rows are 80 apart and 60 high, so row 0 spans 10 to 70, row 2 spans 170 to 230, and each gap
    // is 20.
    button->setFrame({10, 80.0 * row + 10, 300, kPrivacyRowHeight});
    auto label = BaseLabel::initLabel(text, Font::system(14), Color::black(), TextAlignment::Left);
    label->setFrame({20, 0, 200, kPrivacyRowHeight});
    button->addSubview(label);
    auto toggle = make<SignalSwitch>();
    Size size = toggle->sizeThatFits({});
    // The switch's right edge sits at 290 in the 300-wide row and it is centred vertically; a
    // switch 31 high gets y (60 - 31) / 2 = 14.5.
    toggle->setFrame({290 - size.width, (kPrivacyRowHeight - size.height) / 2, size.width, size.height});
    toggle->setOn(true);
    toggle->setOn(LoginStore::ownRecord()[key].toBool());
    button->addSubview(toggle);
    list.addSubview(button);
    return toggle;
}

void PrivacySettingBoard::sendSettings()
{
    ServerRequest::withSession(this, kPrivacyPath)
        .field(kPrivacyFields[0], flag(switchFriend))
        .field(kPrivacyFields[1], flag(switchSearch))
        .field(kPrivacyFields[2], flag(switchNote))
        .userId()
        .send(kTagPrivacy);
}

void PrivacySettingBoard::handleRequest(FormRequest& request)
{
    // The reply goes through AccountReply with kPrivacyRules; only a success with this screen's
    // tag goes on.
    ReplyHandler::Reply reply = AccountReply::handle(request, kPrivacyRules);
    if (reply.succeeded() && reply.tag == kTagPrivacy) settingsAccepted(request);
}

// What is stored is what the accepted request carried, even if a switch moved meanwhile.
void PrivacySettingBoard::settingsAccepted(const FormRequest& request)
{
    Value changes = Value::dict();
    // Only the fields named like one of the three keys are kept; any other field the request
    // carried is left out of the stored patch.
    for (const auto& [name, value] : request.fields())
        for (const char* key : kPrivacyFields)
            if (name == key) changes.set(name, value);
    LoginStore::storeAcceptedPatch(changes);
    ToastCenter::shared().showSuccess("操作成功");
    // Pops only while this screen is on top, so a screen pushed over it meanwhile stays.
    ScreenPop::popIfOnTop(*this);
}
