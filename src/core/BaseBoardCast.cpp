// The screen-cast flow of BaseBoard: a press of the cast button asks for the lesson under way;
// the replies release the phone, cast it to the lesson's gateway, or open the classroom
// chooser whose room's gateway the server then names.
#include "core/BaseBoard.h"

#include "core/ClassroomChooser.h"
#include "core/ReplyRelay.h"
#include "core/ReplyHandler.h"
#include "core/ScreenCastOverlay.h"
#include "core/ServerRequest.h"
#include "core/SingalLetonButton.h"
#include "core/UdpSocketAirPlay.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/InterfaceResource.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

constexpr const char* kSent = "已发送";
constexpr const char* kCastDone = "投屏认证信息发送成功";
constexpr const char* kReleaseDone = "取消认证信息发送成功";
constexpr const char* kCastFailed = "未能成功发送认证信息!";

SingalLetonButton* castButton()
{
    ScreenCastOverlay* app = ScreenCastOverlay::shared();
    return app ? app->btn() : nullptr;
}

}  // namespace

void BaseBoard::btnAirplay(Control&)
{
    // Two answers to one question would each act: two choosers, or a cast and its release.
    if (SingalLetonButton* button = castButton(); button && button->isAnswering()) return;
    getSocketInfoJudgeTime();
}

void BaseBoard::getSocketInfoJudgeTime()
{
    auto request = ServerRequest::signedIn(castReplies_.get(), "app/service/get_socket_info.action").send(kTagSocketInfo);
    if (SingalLetonButton* button = castButton()) button->answerWith(request);
    ToastCenter::shared().showMessage(kSent);
}

void BaseBoard::handleCastReply(FormRequest& request)
{
    if (!request.failed() && !request.succeeded()) return;
    if (request.tag() == kTagSocketInfo)
        handleSocketInfoReply(request);
    else if (request.tag() == kTagGateway)
        handleGatewayReply(request);
}

void BaseBoard::handleSocketInfoReply(FormRequest& request)
{
    ReplyHandler::Reply reply = ReplyHandler::read(request);
    if (reply.failed()) {
        ToastCenter::shared().showMessage(kCastFailed);
        return;
    }
    if (!reply.succeeded()) return;
    SingalLetonButton* button = castButton();
    if (button && button->isSelected()) {
        UdpSocketAirPlay::sharedInstance().stopScreen();
        button->setSelected(false);
        ToastCenter::shared().showMessage(kReleaseDone);
    } else if (reply.envelope.result()["courseSchedId"].toInt() != 0) {
        // The lesson under way now names its gateway, whatever an earlier class start kept.
        offerPhoneTo(reply.envelope.result()["classRoomGateWay"].toText(), true);
    } else {
        openClassroomChooser();
    }
}

void BaseBoard::handleGatewayReply(FormRequest& request)
{
    ReplyHandler::Reply reply = ReplyHandler::read(request);
    // Whatever screen is in front, a confirmed classroom that got no answer is reported.
    if (reply.failed())
        ToastCenter::shared().showMessage(kCastFailed);
    else if (reply.succeeded())
        offerPhoneTo(reply.envelope.result()["deviceIp"].toText(), true);
}

void BaseBoard::offerPhoneTo(const std::string& gateway, bool reportSuccess)
{
    // Nothing can be sent without a gateway, so nothing is reported as sent.
    if (gateway.empty()) {
        debugLog("screen cast: no gateway to send to");
        ToastCenter::shared().showMessage(kCastFailed);
        return;
    }
    // Presses wait while the outcome is pending; a release that withdraws the cast drops it.
    auto pending = std::make_shared<bool>();
    if (SingalLetonButton* button = castButton()) button->answerWithCast(pending);
    UdpSocketAirPlay& cast = UdpSocketAirPlay::sharedInstance();
    cast.setupSocketWithIp(gateway);
    // The first cast of a run waits for the phone's address; the button follows the request.
    cast.sureSendMsgWithIp(gateway, [reportSuccess, pending](bool sent) {
        SingalLetonButton* button = castButton();
        if (!sent) {
            debugLog("screen cast: the request could not be sent");
            ToastCenter::shared().showMessage(kCastFailed);
            return;
        }
        if (button) button->setSelected(true);
        if (reportSuccess) ToastCenter::shared().showMessage(kCastDone);
    });
}

void BaseBoard::openClassroomChooser()
{
    ScreenCastOverlay* app = ScreenCastOverlay::shared();
    Window* window = app ? app->window() : nullptr;
    if (!window) return;
    // One chooser at a time: a second one would leave the first on the window for good.
    if (ViewController* open = app->chooser(); open && open->isViewLoaded() && open->view()->window()) return;
    auto chooser = InterfaceResource::main().instantiate("chooseBuildingAndFloor");
    auto* choosing = dynamic_cast<ClassroomChooser*>(chooser.get());
    if (!choosing) return;

    auto cover = std::make_shared<View>();
    cover->setBackgroundColor(Color::rgb(193, 193, 193));
    cover->setAlpha(0.7);
    cover->setUserInteractionEnabled(true);
    // The tap goes to whichever screen the button reports to by then, never to a dead one.
    cover->addTapGesture([](View&) {
        if (SingalLetonButton* button = castButton())
            if (BaseBoard* board = button->target()) board->tapBegin();
    });
    // A tap beside the chooser closes it; so does Escape.
    cover->setClosesOnEscape(true);
    app->setCoverView(cover);
    window->addCover(cover);

    choosing->setDeledate(this);
    View* chooserView = chooser->view();
    chooserView->setBackgroundColor(Color::white());
    chooserView->setFrame({30, 100, 260, 320});
    chooserView->setCornerRadius(10);
    chooserView->setClipsToBounds(true);
    app->setChooser(chooser);
    window->addSubview(chooserView->sharedView());
    window->bringSubviewToFront(chooserView);
}

void BaseBoard::sureBtnClickWithClassroomId(const std::string& classroomId)
{
    if (ScreenCastOverlay* app = ScreenCastOverlay::shared()) {
        if (View* cover = app->coverView()) cover->removeFromSuperview();
        if (ViewController* chooser = app->chooser(); chooser && chooser->isViewLoaded())
            chooser->view()->removeFromSuperview();
    }
    auto request =
        ServerRequest::signedIn(castReplies_.get(), "app/tavrin/get_gateway_by_room_id.action").field("roomId", classroomId).send(kTagGateway);
    if (SingalLetonButton* button = castButton()) button->answerWith(request);
}

void BaseBoard::tapBegin()
{
    ScreenCastOverlay* app = ScreenCastOverlay::shared();
    if (!app) return;
    // The tap that calls this runs on the cover: it goes on the next pass, not under the tap.
    std::shared_ptr<View> cover = app->coverView() ? app->coverView()->sharedView() : nullptr;
    if (cover) cover->removeFromSuperview();
    app->setCoverView(nullptr);
    RunLoop::main().post([cover] {});
    if (ViewController* chooser = app->chooser(); chooser && chooser->isViewLoaded()) {
        chooser->view()->removeFromSuperview();
        app->setChooser(nullptr);
    }
}
