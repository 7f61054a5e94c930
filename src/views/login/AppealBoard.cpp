/*
 * Builds the appeal form when the screen's views are created: the phone number shown read-only and
 * a free-text reason. The done button sends both in an anonymous request. The number and the user
 * id must be set on the screen before its views are made, because loadContent copies the number
 * into the first input and sendAppeal reads both. Button taps arrive as the screen's own DONE and
 * HIDE signals, routed through the handler table in classInfo. The server's answer comes back
 * through handleRequest, which on acceptance shows an alert and takes the screen off its stack.
 */
#include "views/login/AppealBoard.h"

#include "core/BaseButton.h"
#include "core/BaseLabel.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/AlertBox.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Image.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/SignalTextView.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/View.h"
#include "core/ScreenPop.h"
#include "views/login/FormText.h"

using namespace platform;

namespace {

constexpr const char* kAppealPath = "app/user/add_appeal.action";
constexpr const char* kEmptyReason = "请填写申诉内容";
constexpr const char* kAccepted = "您的申诉内容已提交成功，等待管理员审核";
constexpr const char* kHint = "请正确填写自己的手机号和申诉理由，以供管理员审核。理由越充分，越能帮助管理员审核哦。"
                              "审核成功，管理员将及时与您联系。";

// No data and 110 pass in silence; anything else refused shows the server's words.
const ReplyHandler::Rules kAppealRules{ReplyHandler::Rules::OnFailure::Alert,
                                 ReplyHandler::Rules::Pass110::StatusOrErrorCode,
                                 ReplyHandler::Rules::FailureTip::Failure};

}  // namespace

const ClassInfo& AppealBoard::classInfo()
{
    // Signals are routed by their source name: lifecycle signals, navigation bar signals and this
    // screen's own signals each go to one handler, with the base board's table given as the
    // parent.
    static const ClassInfo info("AppealBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &AppealBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &AppealBoard::handleUISignal_NaviBar),
                                    handler("AppealBoard", &AppealBoard::handleUISignal_AppealBoard),
                                });
    return info;
}

std::string AppealBoard::DONE() { return signalName("AppealBoard", "DONE"); }
std::string AppealBoard::HIDE() { return signalName("AppealBoard", "HIDE"); }

void AppealBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("申诉");
        loadContent();
    }
}

void AppealBoard::handleUISignal_NaviBar(UISignal& signal)
{
    // Only the left (back) button is handled; with no stack the tap does nothing.
    if (signal.is(NaviBar::LEFT_TOUCHED()))
        if (auto* s = stack()) s->pop(true);
}

void AppealBoard::loadContent()
{
    View* v = view();
    // Taps beside the inputs put the keyboard away; a tap recogniser on the screen's view itself
    // would take the taps meant for the reason too.
    auto backdrop = std::make_shared<View>(v->bounds());
    // Added before everything else, so the labels, inputs and button placed later lie above it and
    // only taps on bare background reach it.
    backdrop->setTapSignal(HIDE());
    v->addSubview(backdrop);
    const char* titles[] = {"手机号:", "申诉理由:"};
    // The label rows sit at y 20 and 66; the reason box is 100 high so that several lines show.
    const Rect inputs[] = {{105, 21, 195, 40}, {105, 70, 195, 100}};
    for (int i = 0; i < 2; ++i) {
        auto label = BaseLabel::initLabel(titles[i], Font::system(15), Color::black(), TextAlignment::Left);
        label->setFrame({20, 20.0 + 46 * i, 80, 36});
        v->addSubview(label);
        textView[i] = make<SignalTextView>(inputs[i]);
        textView[i]->setFont(Font::system(15));
        textView[i]->setBorderColor(Color::black());
        textView[i]->setBorderWidth(0.5);
        textView[i]->setCornerRadius(4);
        v->addSubview(textView[i]);
    }
    // The number is the one the sign-in screen holds; it cannot be changed here.
    textView[0]->setText(strPhone_);
    textView[0]->setUserInteractionEnabled(false);

    auto hint = BaseLabel::initLabel(kHint, Font::system(13), Color::black(), TextAlignment::Left);
    hint->setFrame({20, 170, 280, 80});
    v->addSubview(hint);

    auto done = BaseButton::initBaseBtn(Image::named("btn1"), nullptr, "确定申诉", Color::white(), Font::system(24));
    done->setFrame({10, 250, 300, 40});
    done->setSignal(DONE());
    v->addSubview(done);
}

void AppealBoard::handleUISignal_AppealBoard(UISignal& signal)
{
    if (signal.is(DONE())) {
        // A reason of only spaces counts as empty, and no request goes out.
        if (FormText::trimmed(textView[1]->text()).empty()) {
            ToastCenter::shared().showMessage(kEmptyReason);
            return;
        }
        sendAppeal();
    } else if (signal.is(HIDE())) {
        // Only the reason can hold the keyboard, because the number's input takes no touches.
        textView[1]->resignFirstResponder();
    }
}

// Sent before sign-in: no user id of the store, no session; the reason goes as typed.
void AppealBoard::sendAppeal()
{
    ServerRequest::anonymous(this, kAppealPath)
        .field("phone", strPhone_)
        .field("userId", strUid_)
        .field("content", textView[1]->text())
        .send(kTagAppeal);
}

void AppealBoard::handleRequest(FormRequest& request)
{
    ReplyHandler::Reply reply = ReplyHandler::handle(request, kAppealRules);
    // Refused and failed replies are dealt with inside ReplyHandler::handle under kAppealRules;
    // only an accepted reply to this screen's appeal tag goes on.
    if (!reply.succeeded() || reply.tag != kTagAppeal) return;
    AlertBox::showMessage(kAccepted);
    // The alert goes up before the screen leaves.
    ScreenPop::popIfOnTop(*this);
}
