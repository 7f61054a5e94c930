/*
 * Wraps a single CommentInputBar for a message list, created lazily, and adds static calls that
 * post a comment and open a message's comment list. Every bar operation does nothing until show
 * has made the bar. Sending takes two steps: send takes the text from the bar and hands it to
 * sendComment, whose reply reaches the owner under kTagComment.
 */
#include "public/PublicMsgComments.h"

#include "core/Navigation.h"
#include "core/ServerRequest.h"
#include "messaging/CommentListBoard.h"
#include "platform/base/Value.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/SignalTextView.h"

#include <optional>

using namespace platform;

PublicMsgComments::PublicMsgComments(FaceSelectHost* host, std::string faceSignal, std::string sendSignal)
    : host_(host), faceSignal_(std::move(faceSignal)), sendSignal_(std::move(sendSignal))
{
}

PublicMsgComments::~PublicMsgComments() = default;

void PublicMsgComments::show(View& owner, CommentInputBar::Placement placement)
{
    if (!bar_) {
        // These two settings override whatever the caller passed; since the bar is reused, only
        // the first placement counts.
        placement.clearsOnShow = false;
        placement.greyInput = true;
        bar_ = std::make_unique<CommentInputBar>(owner, host_, faceSignal_, sendSignal_, placement);
    }
    bar_->show();
}

void PublicMsgComments::openFaces()
{
    if (bar_) bar_->openFaces();
}

void PublicMsgComments::hideFaces()
{
    if (bar_) bar_->hideFaces();
}

void PublicMsgComments::chooseFace(const std::string& token)
{
    if (bar_) bar_->appendFace(token);
}

void PublicMsgComments::delFace()
{
    if (bar_) bar_->deleteFace();
}

void PublicMsgComments::keyboardWillChangeFrame(const Notice& notice)
{
    if (bar_) bar_->keyboardWillChangeFrame(notice);
}

void PublicMsgComments::send(RequestOwner* owner, const Value& message)
{
    if (!bar_) return;
    // No request goes out when the bar yields no text to send.
    if (std::optional<std::string> text = bar_->commentToSend()) sendComment(owner, message, *text);
}

void PublicMsgComments::close()
{
    if (bar_) bar_->hide();
}

void PublicMsgComments::emptyInput()
{
    // Emptying does nothing until the bar exists.
    if (bar_) bar_->field()->setText("");
}

View* PublicMsgComments::bar() const { return bar_ ? bar_->bar() : nullptr; }
SignalTextView* PublicMsgComments::field() const { return bar_ ? bar_->field() : nullptr; }
FaceSelectView* PublicMsgComments::facePanel() const { return bar_ ? bar_->facePanel() : nullptr; }

void PublicMsgComments::sendComment(RequestOwner* owner, const Value& message, const std::string& text)
{
    // The message's publicOrgId and id select the account and the message; the reply goes to owner
    // under kTagComment.
    ServerRequest::signedIn(owner, kCommentPath)
        .field("content", text)
        .field("publicOrgId", message["publicOrgId"])
        .field("publicOrgMsgId", message["id"])
        .send(kTagComment);
}

void PublicMsgComments::openAllComments(const Value& message)
{
    // The row's record goes to the comments screen, which opens on the main screen's stack rather
    // than the caller's.
    auto comments = make<CommentListBoard>();
    comments->setType(CommentListBoard::kTypePublicMessage);
    comments->setDictPublic(message);
    Navigation::pushOnMain(comments, true);
}
