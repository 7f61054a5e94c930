// The chat screen's sending: request 9529 for text, 9530 for a picture from the picker, the
// replies, and filing a sent message in the chat and conversation stores.
#include "messaging/ChatBoard.h"

#include "core/DataUtils.h"
#include "core/LoginStore.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "messaging/ChatDB.h"
#include "messaging/ChatRowHeights.h"
#include "messaging/PollReplyFiler.h"
#include "core/FaceSelectView.h"
#include "core/MessageDB.h"
#include "platform/net/FormRequest.h"
#include "platform/net/WebImageCache.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/SignalActionSheet.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ToastCenter.h"

#include <optional>

using namespace platform;

namespace {

bool isLive(const std::weak_ptr<FormRequest>& request)
{
    auto r = request.lock();
    return r && (r->state() == FormRequest::State::Started || r->state() == FormRequest::State::Ready);
}

// The message kinds and content kinds of a send: a chat message of a text or a picture address.
constexpr int kChatMessageKind = 1;
constexpr int kTextContent = 1;
constexpr int kPictureContent = 2;

std::string formField(const FormRequest& request, std::string_view name)
{
    for (const auto& [field, value] : request.fields())
        if (field == name) return value;
    return {};
}

bool isSoundText(const Value& value) { return (value.isText() || value.kind() == Value::Kind::Int) && !value.toText().empty(); }

// Only an address the picture cache fetches (http or https) is kept as a picture's.
bool isPictureAddress(const Value& value) { return value.isText() && WebImageCache::isWebAddress(value.toText()); }

// A time the list can read and file among the others: one of the years 2000 to 2100. A time
// further off would file the message out of sight, above or below the conversation.
bool isSoundDate(const Value& date)
{
    if (!date.isText()) return false;
    static const long long first = *ChatRowHeights::civilSeconds("20000101 00:00:00");
    static const long long end = *ChatRowHeights::civilSeconds("21010101 00:00:00");
    const std::optional<long long> seconds = ChatRowHeights::civilSeconds(date.toText());
    return seconds && *seconds >= first && *seconds < end;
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

void ChatBoard::choosePhoto()
{
    auto sheet = make<SignalActionSheet>("请选择操作");
    sheet->addButton("拍照", CAMERA());
    sheet->addButton("从相册选择", LOCAL());
    sheet->addCancelButton("取消");
    sheet->showIn(view());
}

void ChatBoard::presentPicker(ImagePicker::Source source)
{
    auto picker = make<ImagePicker>();
    picker->setSourceType(source);
    picker->setDelegate(this);
    present(picker, true);
}

void ChatBoard::imagePickerDidFinishPicking(ImagePicker&, const PixelImageRef& original)
{
    PixelImageRef picture = original;
    if (picture && picture->width() > kMaxPictureWidth)
        picture = DataUtils::scaleImage(picture, static_cast<float>(kMaxPictureWidth) / static_cast<float>(picture->width()));
    dismiss(true);
    if (picture && !picture->isEmpty()) sendImage(picture);
}

void ChatBoard::imagePickerDidCancel(ImagePicker&) { dismiss(true); }

// The tip's mask keeps the user from sending more while the picture is on its way.
void ChatBoard::sendImage(const PixelImageRef& picture)
{
    ToastCenter::shared().showLoading(kSendingTip);
    ServerRequest::signedIn(this, kSendPath)
        .field("bisId", dictFriend_["id"])
        .field("bisType", "1")
        .field("talkType", "2")
        .file(ImageCodec::encodePng(*picture), "image/png")
        .send(kTagPicture);
}

void ChatBoard::handleRequest(FormRequest& request)
{
    int tag = request.tag();
    if (tag != kTagText && tag != kTagPicture) return;
    ReplyHandler::Reply reply = ReplyHandler::read(request);
    if (reply.outcome == ReplyHandler::Outcome::Pending) return;
    ReplyHandler::dismissTip();
    if (reply.failed()) {
        ReplyHandler::showNetworkAlert();
        return;
    }
    // Any other status changes nothing. A success files the message as the user sent it: the
    // server's echo lends it only what it holds soundly (its id, time and picture address), so an
    // odd echo neither loses the message nor files a conversation of another kind or sender.
    if (!reply.succeeded()) return;
    fileSent(sentMessage(request, reply.envelope.result()), tag);
}

Value ChatBoard::sentMessage(const FormRequest& request, const Value& echo)
{
    const bool picture = request.tag() == kTagPicture;
    const Value own = LoginStore::ownRecord();
    const Value& sender = echo["sendUserId"].toText() == LoginStore::userId().toText() ? echo : own;
    Value message = Value::dict();
    message.set("id", isSoundText(echo["id"]) ? echo["id"] : Value(""));
    // A time the list can read, else now.
    const Value& date = echo["sendDate"];
    message.set("sendDate", isSoundDate(date) ? date : Value(MessageDB::sharedInstance()->getCurrentTime()));
    message.set("msgType", Value(kChatMessageKind));
    message.set("contentType", Value(picture ? kPictureContent : kTextContent));
    // A text is what was typed; a picture is known by the address the server gave it.
    message.set("content", picture ? Value(isPictureAddress(echo["content"]) ? echo["content"].toText() : "")
                                   : Value(formField(request, "talkContent")));
    message.set("sendUserId", LoginStore::userId());
    message.set("sendUserName", &sender == &echo ? echo["sendUserName"] : own["nickName"]);
    message.set("sendUserPic", &sender == &echo ? echo["sendUserPic"] : own["picUrl"]);
    return message;
}

void ChatBoard::fileSent(const Value& message, int tag)
{
    if (tag == kTagText) textView_->setText("");
    message.set("receiveId", dictFriend_["id"]);
    message.set("friendName", dictFriend_["nickName"]);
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
