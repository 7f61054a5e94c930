#pragma once

#include "core/CommentInputBar.h"

#include <memory>
#include <string>

class FaceSelectHost;
class FaceSelectView;
namespace platform {
struct Notice;
class RequestOwner;
class SignalTextView;
class Value;
class View;
}  // namespace platform

// What the lists of public-account messages (the feed, one account's list) share for comments:
// their comment bar (grey input, the text kept from one opening to the next, made at the first
// opening where the list places it), the one place that sends a comment on a message (the text
// as typed), and the comments screen of a message.
class PublicMsgComments {
public:
    static constexpr const char* kCommentPath = "app/publicorg/add_public_org_msg_comment.action";
    static constexpr int kTagComment = 9528;

    PublicMsgComments(FaceSelectHost* host, std::string faceSignal, std::string sendSignal);
    ~PublicMsgComments();

    // Shown on top of `owner` and focused; `placement` counts at the first showing only.
    void show(platform::View& owner, CommentInputBar::Placement placement);
    void openFaces();
    void hideFaces();
    void chooseFace(const std::string& token);
    void delFace();
    void keyboardWillChangeFrame(const platform::Notice& notice);
    // The typed text goes to `message` as a comment, the bar closed; a blank one only tips.
    void send(platform::RequestOwner* owner, const platform::Value& message);
    // The bar, the keyboard and the picker go.
    void close();
    void emptyInput();

    platform::View* bar() const;
    platform::SignalTextView* field() const;
    FaceSelectView* facePanel() const;

    static void sendComment(platform::RequestOwner* owner, const platform::Value& message, const std::string& text);
    // All comments of a message, on the main screen's stack; the row's own record is handed
    // over, so a count raised there shows in the row.
    static void openAllComments(const platform::Value& message);

private:
    FaceSelectHost* host_;
    std::string faceSignal_, sendSignal_;
    std::unique_ptr<CommentInputBar> bar_;
};
