#pragma once

#include "platform/base/Value.h"
#include "platform/ui/TableViewCell.h"

#include <memory>

namespace platform {
class ImageView;
class Label;
class SignalImageView;
}  // namespace platform
class MojiView;

// One row of the chat: a message as a bubble beside its sender's avatar (own messages at the
// right), holding a text with inline emoji or a picture, or a centred one-line note; a time
// label above when the row shows one. Geometry is the phone's, whatever the list's width.
class ChatCell : public platform::TableViewCell {
public:
    using TableViewCell::TableViewCell;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr double kTextWidth = 150;
    static constexpr double kTimeTop = 30;

    void setDictMessage(platform::Value message) { dictMessage_ = std::move(message); }
    const platform::Value& dictMessage() const { return dictMessage_; }
    void setIsFriendChat(bool friendChat) { isFriendChat_ = friendChat; }

    void initSelf();
    void load();

    platform::Label* lbTime() const { return lbTime_.get(); }
    platform::ImageView* imgAvatar() const;
    platform::Label* lbName() const { return lbName_.get(); }
    platform::ImageView* imgContent() const { return imgContent_.get(); }
    MojiView* mojiView() const { return mojiView_.get(); }
    platform::ImageView* imgPhoto() const;
    platform::Label* lbEnterNote() const { return lbEnterNote_.get(); }

private:
    bool isMine() const;
    void layoutSide(bool mine, double top);
    void showPicture(bool mine);
    void showNote();

    platform::Value dictMessage_;
    bool isFriendChat_ = false;
    std::shared_ptr<platform::Label> lbTime_;
    std::shared_ptr<platform::SignalImageView> imgAvatar_;
    std::shared_ptr<platform::Label> lbName_;
    std::shared_ptr<platform::ImageView> imgContent_;
    std::shared_ptr<MojiView> mojiView_;
    std::shared_ptr<platform::SignalImageView> imgPhoto_;
    std::shared_ptr<platform::Label> lbEnterNote_;
};
