// The chat screen's sending: request 9529 for text, the replies, and filing a sent message in
// the chat and conversation stores.
#include "messaging/ChatBoard.h"

#include "core/LoginStore.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "messaging/ChatDB.h"
#include "messaging/FaceSelectView.h"
#include "messaging/MessageDB.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/TableView.h"

using namespace platform;

namespace {

bool isLive(const std::weak_ptr<FormRequest>& request)
{
    auto r = request.lock();
    return r && (r->state() == FormRequest::State::Started || r->state() == FormRequest::State::Ready);
}

}  // namespace

void ChatBoard::send()
{
    if (!facePanel_ || !facePanel_->isHidden()) {
        if (facePanel_) facePanel_->setHidden(true);
        imgToolBar_->setOrigin({imgToolBar_->frame().x, MainScreen::height() - kBarsAbove - imgToolBar_->height()});
    }
    textView_->resignFirstResponder();
    // One text at a time: the input still holds the text on its way.
    if (isLive(textSend_)) return;
    textSend_ = ServerRequest::signedIn(this, kSendPath)
                    .field("bisId", dictFriend_["id"])
                    .field("bisType", "1")
                    .field("talkType", "1")
                    .field("talkContent", textView_->text())
                    .send(kTagText);
}

void ChatBoard::handleRequest(FormRequest& request)
{
    int tag = request.tag();
    if (tag != kTagText && tag != kTagPicture) return BaseBoard::handleRequest(request);
    ReplyHandler::Reply reply = ReplyHandler::read(request);
    if (reply.outcome == ReplyHandler::Outcome::Pending) return;
    ReplyHandler::dismissTip();
    if (reply.failed()) {
        ReplyHandler::showNetworkAlert();
        return;
    }
    // Any other status, and a success without the message made, change nothing.
    const Value& message = reply.envelope.result();
    if (!reply.succeeded() || !message.isDict()) return;
    fileSent(message, tag);
}

void ChatBoard::fileSent(const Value& message, int tag)
{
    if (tag == kTagText) textView_->setText("");
    if (message["sendUserId"].toText() == LoginStore::userId().toText()) {
        message.set("receiveId", dictFriend_["id"]);
        message.set("friendName", dictFriend_["nickName"]);
    }
    ChatDB::sharedInstance()->insert(message);
    saveMessage(message);
    receiveMessage(message);
    arrayMessage_.append(message);
    myTableView->reloadData();
    if (tag == kTagText) scrollToEnd();
}

void ChatBoard::saveMessage(const Value& message)
{
    Value entry = Value::dict();
    entry.set("id", message["id"]);
    entry.set("sendId", message["sendUserId"]);
    entry.set("sendName", message["sendUserName"]);
    entry.set("sendPic", message["sendUserPic"]);
    entry.set("unReadCount", "0");
    entry.set("newMessage", message["content"]);
    entry.set("sendDate", message["sendDate"]);
    entry.set("msgType", message["msgType"]);
    entry.set("contentType", message["contentType"]);
    entry.set("friendId", dictFriend_["id"]);
    entry.set("friendName", message["friendName"]);
    MessageDB::sharedInstance()->file(entry, false);
}
