#pragma once

#include "platform/base/Value.h"
#include "platform/ui/TableViewCell.h"

#include <cstddef>
#include <memory>

namespace platform {
class ImageView;
class Label;
class SignalImageView;
}  // namespace platform

// One conversation: the avatar of the last sender, the friend's name, the last message, its
// relative time and the unread badge.
class MessageCell : public platform::TableViewCell {
public:
    using TableViewCell::TableViewCell;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void setDictMessage(platform::Value row) { dictMessage_ = std::move(row); }
    const platform::Value& dictMessage() const { return dictMessage_; }

    // The most characters of the last message a row shows: its one line of 200 points holds
    // a few hundred characters at 13 points, a few thousand with marks heaped on each (the
    // layout keeps 30 a cluster), so the list reads no more of a long message than this.
    static constexpr size_t kTextShown = 8192;

    void initSelf();
    // Fills the cell from its row; also the creation hook, which runs before initSelf.
    void load() override;

    platform::Label* nameLabel() const { return name_.get(); }
    platform::Label* textLabelView() const { return text_.get(); }
    platform::Label* timeLabel() const { return time_.get(); }
    // The badge's number; the badge shows when its picture does.
    platform::Label* badge() const { return badge_.get(); }
    platform::ImageView* badgeView() const { return badgeBack_.get(); }

private:
    platform::Value dictMessage_;
    std::shared_ptr<platform::SignalImageView> avatar_;
    std::shared_ptr<platform::Label> name_, text_, time_, badge_;
    std::shared_ptr<platform::ImageView> badgeBack_;
};
