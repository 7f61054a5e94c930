/*
 * The tab bar's own behaviour. load selects tab 0, redraws the badges whenever a "badge" notice
 * comes, and places the centre button. That button starts class: a loading toast, then a signed-in
 * request for the socket info. A reply naming a lesson stores it, connects the socket, makes the
 * in-class screen the window's root and offers the phone to the lesson's gateway.
 */
#include "core/shell/AppTabbar_iPhone.h"

#include "core/shell/AppDelegate.h"
#include "core/BaseBoard.h"
#include "core/DataUtils.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "core/TabbarRules.h"
#include "inclass/ListenMainBoard.h"
#include "core/SocketData.h"
#include "platform/base/Log.h"
#include "platform/base/NoticeCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/AlertBox.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/ui/TemplateQuery.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/Window.h"

using namespace platform;

const ClassInfo& AppTabbar_iPhone::classInfo()
{
    static const ClassInfo info("AppTabbar_iPhone", &TemplateCell::classInfo());
    return info;
}

AppTabbar_iPhone::AppTabbar_iPhone() = default;

// The observer set in load captures this, so it is removed here as well as in unload, and never
// fires on a freed bar.
AppTabbar_iPhone::~AppTabbar_iPhone() { NoticeCenter::shared().removeObserver(this); }

void AppTabbar_iPhone::load()
{
    selectTab0();
    NoticeCenter::shared().addObserver(this, "badge", [this](const Notice&) { setBadgeStatus(); });
    centreButton_ = std::make_shared<Button>(TabbarRules::centreButtonFrame());
    centreButton_->setBackgroundColor(Color::hex(TabbarRules::kCentreColour));
    centreButton_->setImageNamed("book", StateNormal);
    centreButton_->addTarget(this, &AppTabbar_iPhone::clickListenBtn, TouchUpInside);
    addSubview(centreButton_);
}

void AppTabbar_iPhone::unload() { NoticeCenter::shared().removeObserver(this); }

void AppTabbar_iPhone::selectTab(int index)
{
    // TabbarRules gets deselectAll as its callback, and deselectAll also redraws the badges.
    TabbarRules::selectTab(*this, index, [this] { deselectAll(); });
}

void AppTabbar_iPhone::deselectAll()
{
    TabbarRules::unselectAll(*this);
    setBadgeStatus();
}

void AppTabbar_iPhone::setBadgeStatus()
{
    // Every badge is hidden first, and only those whose flag is set in the user defaults show
    // again, so a cleared flag hides its badge on the next redraw.
    TabbarRules::hideAllBadges(*this);
    UserDefaults& defaults = UserDefaults::standard();
    if (defaults.boolForKey("roadBadge")) templateQuery(*this, "#badge-bg0").SHOW();
    if (defaults.boolForKey("messageBadge"))
        templateQuery(*this, "#badge-bg1, #badge1").SHOW().TEXT(defaults.get("messageBadgeNum").description());
    // The public accounts' badge sits on index 2, under the centre button.
    if (defaults.boolForKey("publicBadge"))
        templateQuery(*this, "#badge-bg2, #badge2").SHOW().TEXT(defaults.get("publicBadgeNum").description());
    // The unread badge is drawn last, from the sum TabbarRules reports.
    TabbarRules::showUnreadBadge(*this, getMessageUnReadCount());
    // The relayout comes after the show and text changes, because new badge texts can change
    // sizes; the low elements are raised after it.
    templateQuery(*this).RELAYOUT();
    raiseLowElements(*this);
}

int AppTabbar_iPhone::getMessageUnReadCount() const { return TabbarRules::unreadSum(); }

void AppTabbar_iPhone::raiseLowElements(View& bar) { TabbarRules::raiseLowElements(bar); }

void AppTabbar_iPhone::clickListenBtn()
{
    ToastCenter::shared().showLoading("正在加载...");
    debugLog("开始上课");
    getSocketInfo();
}

void AppTabbar_iPhone::getSocketInfo()
{
    ServerRequest::signedIn(this, "app/service/get_socket_info.action").send(kTagSocketInfo);
}

void AppTabbar_iPhone::handleRequest(FormRequest& request)
{
    // While the request is neither failed nor succeeded it is still running, so the loading toast
    // stays up.
    if (!request.failed() && !request.succeeded()) return;
    ToastCenter::shared().dismiss();
    ReplyHandler::Reply reply = ReplyHandler::read(request);
    // The toast is already gone here, so a failed reply, or one with a tag other than
    // kTagSocketInfo (9527), ends with nothing shown by this method.
    if (!reply.succeeded() || reply.tag != kTagSocketInfo) return;
    const Value& lesson = reply.envelope.result();
    // A lesson whose courseSchedId reads 0 means no class now: the alert shows and nothing is
    // stored or connected.
    if (lesson["courseSchedId"].toInt() == 0) {
        AlertBox::showMessage("您现在不在上课时间");
        return;
    }
    SocketData::sharedInstance().setDictSocket(lesson);
    // The main run loop is held for kConnectWait (1 second) between storing the lesson and
    // connecting.
    RunLoop::main().blockFor(seconds(kConnectWait));
    SocketData::sharedInstance().connect();
    switchClassStatus();
}

void AppTabbar_iPhone::switchClassStatus()
{
    DataUtils::sharedInstance()->setIsListen(true);
    const auto& listenBoard = ListenMainBoard::sharedInstance();
    AppDelegate* app = AppDelegate::shared();
    // Loading the view sends the screen its first CREATE_VIEWS; later class starts reuse the
    // loaded view and need it sent, so that each start gives it fresh tab screens once.
    const bool viewLoaded = listenBoard->isViewLoaded();
    // The in-class flag is already set before this line; the root is swapped only when the
    // delegate and its window exist.
    if (app && app->window()) app->window()->setRootViewController(make<BoardStack>("root", listenBoard));
    if (viewLoaded) listenBoard->sendUISignal(ScreenBoard::CREATE_VIEWS());

    // The new root would cover the cast button, so the button is brought back to the front.
    if (app) app->bringCastButtonToFront();

    std::string gateway = SocketData::sharedInstance().dictSocket()["classRoomGateWay"].toText();
    if (gateway.empty()) {
        // Without a gateway nothing is sent, so the button does not claim a cast.
        debugLog("screen cast: the lesson names no gateway");
        return;
    }
    BaseBoard::offerPhoneTo(gateway, false);
}
