/*
 * Builds a user's home page, handles the header's buttons and receives every server reply of the
 * board. There are two ways in. In request mode the board shows only its bar and asks for the
 * user's record by the message row's friendId, and builds the rest when that reply arrives. Other
 * modes build everything at once from a dictUser_ set beforehand. UI signals are routed to one
 * action each. Each request is tracked in pending_ by tag, so a button sends nothing while its
 * request is out. handleRequest frees the tag on every final reply and offers a success to the
 * notes handler before the header handler.
 */
#include "campus/StudentHomePageBoard.h"

#include "core/AvatarView.h"
#include "core/BaseButton.h"
#include "core/BaseLabel.h"
#include "core/FriendRequestAlert.h"
#include "core/LoginStore.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "messaging/ChatBoard.h"
#include "core/MessageDB.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/AlertBox.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Image.h"
#include "platform/ui/SignalImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/WebImage.h"

using namespace platform;

namespace {

constexpr double kStatusBar = 20;
constexpr double kBarHeight = 44;
constexpr double kHeaderHeight = 121;
constexpr double kStudentAvatarSize = 80;

// The same reply rules serve every request of this board; a failure raises an alert.
const ReplyHandler::Rules kHomePageReplyRules{ReplyHandler::Rules::OnFailure::Alert,
                                              ReplyHandler::Rules::Pass110::Never,
                                              ReplyHandler::Rules::FailureTip::Failure};

// The pressed image is the name with "_pre" added, so "reject" uses "reject" and "reject_pre",
// under a white 15-point title.
std::shared_ptr<BaseButton> titledButton(const char* image, const std::string& title, Rect frame)
{
    auto button = BaseButton::initBaseBtn(Image::named(image), Image::named(std::string(image) + "_pre"), title,
                                          Color::white(), Font::system(15));
    button->setFrame(frame);
    return button;
}

}  // namespace

const ClassInfo& StudentHomePageBoard::classInfo()
{
    // Signals named under "StudentHomePageBoard" go to the action handler, and those named under
    // "ScreenBoard" go to the lifecycle handler.
    static const ClassInfo info(
        "StudentHomePageBoard", &BaseBoard::classInfo(),
        {
            handler("StudentHomePageBoard", &StudentHomePageBoard::handleUISignal_StudentHomePageBoard),
            handler("ScreenBoard", &StudentHomePageBoard::handleUISignal_ScreenBoard),
        });
    return info;
}

// Each name pairs this board's name with a key, which is how the class info routes it to
// handleUISignal_StudentHomePageBoard.
std::string StudentHomePageBoard::NAVI_BACK() { return signalName("StudentHomePageBoard", "NAVI_BACK"); }
std::string StudentHomePageBoard::REJECT() { return signalName("StudentHomePageBoard", "REJECT"); }
std::string StudentHomePageBoard::ACCEPT() { return signalName("StudentHomePageBoard", "ACCEPT"); }
std::string StudentHomePageBoard::MESSAGE() { return signalName("StudentHomePageBoard", "MESSAGE"); }
std::string StudentHomePageBoard::REQUEST() { return signalName("StudentHomePageBoard", "REQUEST"); }
std::string StudentHomePageBoard::DEL_NOTE() { return signalName("StudentHomePageBoard", "DEL_NOTE"); }
std::string StudentHomePageBoard::DEL_CONFIRM() { return signalName("StudentHomePageBoard", "DEL_CONFIRM"); }
std::string StudentHomePageBoard::LIKE_NOTE() { return signalName("StudentHomePageBoard", "LIKE_NOTE"); }
std::string StudentHomePageBoard::COMMENT() { return signalName("StudentHomePageBoard", "COMMENT"); }

// ---- lifecycle ----

void StudentHomePageBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        setExtendsUnderBars(false);
        // The page draws its own black strip of status-bar height at the top, since it hides the
        // navigation bar.
        auto strip = make<View>(Rect{0, 0, view()->width(), kStatusBar});
        strip->setBackgroundColor(Color::black());
        view()->addSubview(strip);
        view()->setBackgroundColor(Color::rgb(242, 242, 242));
        // In request mode dictUser_ is not known yet, so the content waits for the user-info
        // reply.
        if (type_ == kModeRequest) {
            // The way back stands before the user's record arrives, and whether it ever does.
            addBar();
            getUserDetail();
        } else {
            // Other modes need dictUser_ set before the views are made.
            loadContent();
        }
    } else if (signal.is(WILL_APPEAR())) {
        // The bar is hidden on every appearance, because a pushed screen may show it again.
        hideNavigationBar(true);
        // The comment screen changes counts in the very notes listed here.
        if (myTableView) myTableView->reloadData();
    }
}

void StudentHomePageBoard::handleUISignal_StudentHomePageBoard(UISignal& signal)
{
    if (signal.is(NAVI_BACK())) {
        if (stack()) stack()->pop(true);
    } else if (signal.is(REJECT())) {
        reject();
    } else if (signal.is(ACCEPT())) {
        accept();
    } else if (signal.is(MESSAGE())) {
        openChat();
    } else if (signal.is(REQUEST())) {
        askFriendship();
    } else if (signal.is(DEL_NOTE())) {
        // DEL_NOTE only asks; the alert's delete button sends DEL_CONFIRM with the same note.
        confirmDelete(signal.object());
    } else if (signal.is(DEL_CONFIRM())) {
        deleteNote(signal.object());
    } else if (signal.is(LIKE_NOTE())) {
        praise(signal.object());
    } else if (signal.is(COMMENT())) {
        openComments(signal.object());
    }
}

// ---- building ----

void StudentHomePageBoard::getUserDetail()
{
    // The user is looked up by the message row's friendId, and the reply comes back under
    // kTagUserInfo.
    auto request = ServerRequest::signedIn(this, kUserInfoPath).field("userId", dictMessage_["friendId"]).send(kTagUserInfo);
    pending_.track(request, kTagUserInfo, Value());
    // MessageDB is updated for this friendId right away, without waiting for the reply.
    MessageDB::sharedInstance()->updateFriendCountClear(dictMessage_["friendId"]);
}

void StudentHomePageBoard::addBar()
{
    // Runs from CREATE_VIEWS in request mode and again from loadContent; the flag keeps a single
    // bar.
    if (barBuilt_) return;
    barBuilt_ = true;
    auto bar = make<SignalImageView>(Rect{0, kStatusBar, view()->width(), kBarHeight});
    bar->setImageNamed("navi_bar2");
    bar->setUserInteractionEnabled(true);
    auto back = make<SignalButton>(Rect{0, 0, kBarHeight, kBarHeight});
    back->setImage(Image::named("navi_back"));
    back->setSignal(NAVI_BACK());
    bar->addSubview(back);
    view()->addSubview(bar);
    // Kept so that addHeader can insert below it and addList can start under it.
    bar_ = bar;
}

void StudentHomePageBoard::loadContent()
{
    // Guards against a second build, for example from a repeated user-info reply.
    if (contentBuilt_) return;
    contentBuilt_ = true;
    addBar();
    // The header starts under the 20-point status strip.
    addHeader(kStatusBar);
    // An own page overrides the mode it was given, and mode 4 hides all four buttons.
    if (isOwnPage()) type_ = kModeOwn;
    showButtonsOfMode(type_);
    addList();
    // Must follow addList, because the notes attach their refresh and load-more controls to
    // myTableView.
    startNotes();
}

void StudentHomePageBoard::addHeader(double top)
{
    auto header = make<SignalImageView>(Rect{0, top, view()->width(), kHeaderHeight});
    header->setImageNamed("demo_icon2");
    header->setUserInteractionEnabled(true);
    // Placed below bar_, which keeps the bar on top; so bar_ must already exist.
    view()->insertSubviewBelow(header, bar_.get());
    // B is the header's bottom in the board's view: with top 20 it is 141, so the buttons sit at y
    // 91 and 86 inside the 121-point header.
    const double B = header->frame().maxY();

    header->addSubview(make<ImageView>(Rect{13, B - 50, 52, 16}))->setImageNamed("curriculum");
    auto avatar = AvatarView::initFrame({0, 0, kStudentAvatarSize, kStudentAvatarSize}, Image::named("demo_icon3"),
                                        Color::white());
    // Centred at x 160, the middle of a 320-point width, whatever the view's real width.
    avatar->setCenter({160, 50});
    setImageWithURL(*avatar, dictUser_["picUrl"].toText(), "default_avatar");
    header->addSubview(avatar);
    const Rect a = avatar->frame();
    auto name = BaseLabel::initLabel(dictUser_["nickName"].toText(), Font::system(16), Color::white(),
                                     TextAlignment::Left);
    // The name stands right of the avatar, with the avatar's top and height.
    name->setFrame({a.maxX() + 10, a.y, 200, a.height});
    header->addSubview(name);

    // All four buttons are added in overlapping places; only showButtonsOfMode decides which of
    // them show.
    btnReject_ = titledButton("reject", "拒绝", {70, B - 50, 75, 28});
    btnReject_->setSignal(REJECT());
    btnAccept_ = titledButton("accept", "接受", {175, B - 50, 75, 28});
    btnAccept_->setSignal(ACCEPT());
    btnMessage_ = titledButton("send_message", "发送消息", {200, B - 55, 100, 33});
    btnMessage_->setSignal(MESSAGE());
    // This button has a picture only, with no pressed image and no title.
    btnRequest_ = BaseButton::initBaseBtn(Image::named("request"), nullptr);
    btnRequest_->setFrame({107, B - 55, 105, 40});
    btnRequest_->setSignal(REQUEST());
    for (const auto& button : {btnReject_, btnAccept_, btnMessage_, btnRequest_}) header->addSubview(button);
    // Kept until the list takes it as its header.
    header_ = header;
}

void StudentHomePageBoard::addList()
{
    // The list fills the view below the bar, and the header scrolls with it as its table header.
    const double top = bar_->frame().maxY();
    myTableView = make<TableView>(Rect{0, top, view()->width(), view()->height() - top});
    myTableView->setDataSource(this);
    myTableView->setDelegate(this);
    myTableView->setBackgroundColor(Color::clear());
    myTableView->setSeparatorStyle(SeparatorStyle::None);
    view()->addSubview(myTableView);
    myTableView->setTableHeaderView(header_);
    myTableView->setTableFooterView(make<View>());
}

bool StudentHomePageBoard::isOwnPage() const
{
    // Both ids are compared as integers, and a record without "id" is never one's own page.
    return dictUser_.has("id") && dictUser_["id"].toInt() == LoginStore::userId().toInt();
}

void StudentHomePageBoard::showButtonsOfMode(int mode)
{
    // A mode outside the four leaves every button as built.
    if (mode < kModeFriend || mode > kModeOwn) return;
    // Mode 2 shows reject and accept, mode 1 shows message and mode 3 shows request.
    btnReject_->setHidden(mode != kModeRequest);
    btnAccept_->setHidden(mode != kModeRequest);
    btnMessage_->setHidden(mode != kModeFriend);
    btnRequest_->setHidden(mode != kModeStranger);
}

// ---- the header's actions ----

void StudentHomePageBoard::openChat()
{
    auto chat = make<ChatBoard>();
    // The chat gets the whole user record as its friend.
    chat->setDictFriend(dictUser_);
    if (stack()) stack()->push(chat, true);
}

void StudentHomePageBoard::askFriendship()
{
    // Only one friend request is sent at a time.
    if (pending_.underway(kTagFriend)) return;
    // A user who needs no verification is asked at once with the no-verification remark; otherwise
    // an alert asks for a note first.
    if (!dictUser_["friendAuth"].toBool()) {
        sendRequestData(FriendRequestAlert::kNoVerification);
        return;
    }
    std::weak_ptr<Responder> weak = weak_from_this();
    FriendRequestAlert::show(weak, [this](const std::string& note) { sendRequestData(note); });
}

void StudentHomePageBoard::sendRequestData(const std::string& remark)
{
    // Checked again because the alert's answer can come after another request has gone out.
    if (pending_.underway(kTagFriend)) return;
    auto request = ServerRequest::signedIn(this, kFriendPath)
                       .field("acceptFriendsId", dictUser_["id"])
                       .field("remark", remark)
                       .send(kTagFriend);
    pending_.track(request, kTagFriend, Value());
}

void StudentHomePageBoard::accept()
{
    if (pending_.underway(kTagAccept)) return;
    // reqMsgId is the id of the conversation row this page was opened from.
    auto request = ServerRequest::signedIn(this, kAcceptPath)
                       .field("reqMsgId", dictMessage_["id"])
                       .field("processType", "1")
                       .send(kTagAccept);
    pending_.track(request, kTagAccept, Value());
}

void StudentHomePageBoard::reject()
{
    // Rejecting sends no request: it only marks the request ignored in MessageDB, shows a message
    // and leaves the page.
    MessageDB::sharedInstance()->ignoreFriendRequest(dictMessage_["friendId"]);
    AlertBox::showMessage("操作成功");
    if (stack()) stack()->pop(true);
}

// ---- replies ----

void StudentHomePageBoard::handleRequest(FormRequest& request)
{
    ReplyHandler::Reply reply = ReplyHandler::handle(request, kHomePageReplyRules);
    // A reply that is not final yet frees nothing.
    if (reply.outcome == ReplyHandler::Outcome::Pending) return;
    paging_.finished(request);
    // Whatever the answer, its button is free again.
    Value subject = pending_.take(request);
    switch (reply.outcome) {
    case ReplyHandler::Outcome::Success:
        // Tags the notes handler does not own make it return false, and only those reach the
        // header handler.
        if (!handleNoteSuccess(request, subject, reply.envelope.result()))
            handleHeaderSuccess(request, reply.envelope.result());
        break;
    // A reply with no data shows the no-more toast, whatever its tag.
    case ReplyHandler::Outcome::NoData: ToastCenter::shared().showMessage(kNoMore); break;
    default:
        // Only a failed page of notes is reported back to paging_.
        if (request.tag() == kTagNotes) paging_.failed(request);
        break;
    }
}

void StudentHomePageBoard::handleHeaderSuccess(FormRequest& request, const Value& result)
{
    switch (request.tag()) {
    case kTagUserInfo:
        // A user-info reply that comes after the content is built is ignored.
        if (contentBuilt_) return;
        // A result that is not a record leaves an empty one, so the page is built with blank
        // fields and keeps request mode.
        dictUser_ = result.isDict() ? result : Value::dict();
        loadContent();
        break;
    case kTagFriend:
        // When verification is needed, the buttons stay as they are until the other user answers;
        // otherwise the user is a friend now and the message button shows.
        if (dictUser_["friendAuth"].toBool()) {
            AlertBox::showMessage("发送成功，等待对方验证");
        } else {
            AlertBox::showMessage("添加好友成功");
            showButtonsOfMode(kModeFriend);
        }
        break;
    case kTagAccept:
        // Only an accepted request turns the conversation row into a chat.
        MessageDB::sharedInstance()->acceptFriendRequest(dictMessage_["friendId"]);
        ToastCenter::shared().showMessage("添加成功");
        showButtonsOfMode(kModeFriend);
        break;
    default:
        break;
    }
}
