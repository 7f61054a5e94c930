/*
 * Builds and fills one row of the conversation list. initSelf lays out the avatar, name, last
 * message, time and unread badge in the content view, and load fills them from the row's
 * dictionary. load relies on the subviews that initSelf creates.
 */
#include "messaging/MessageCell.h"

#include "core/AvatarView.h"
#include "core/DataUtils.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/SignalImageView.h"
#include "platform/ui/WebImage.h"

using namespace platform;

namespace {

// Builds a single-line label with the given font size, colour and alignment.
std::shared_ptr<Label> makeLabel(Rect frame, double size, Color color, TextAlignment alignment)
{
    auto label = make<Label>(frame);
    label->setFont(Font::system(size));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    label->setNumberOfLines(1);
    return label;
}

}  // namespace

const ClassInfo& MessageCell::classInfo()
{
    static const ClassInfo info("MessageCell", &TableViewCell::classInfo());
    return info;
}

void MessageCell::initSelf()
{
    View& content = *contentView();
    avatar_ = AvatarView::initFrame({10, 10, 40, 40}, nullptr, Color::rgb(200, 200, 200));
    content.addSubview(avatar_);
    name_ = makeLabel({60, 10, 200, 20}, 18, Color::black(), TextAlignment::Left);
    content.addSubview(name_);
    text_ = makeLabel({60, 35, 200, 20}, 13, Color::black(), TextAlignment::Left);
    content.addSubview(text_);
    // The time label spans 310 points and aligns right, so the time ends at the row's right side
    // whatever its length.
    time_ = makeLabel({0, 13, 310, 15}, 13, Color::rgb(143, 143, 143), TextAlignment::Right);
    content.addSubview(time_);
    // The badge sits over the avatar's top-right corner, and its number label fills the 12-point
    // picture.
    badgeBack_ = make<ImageView>(Image::named("friend_badge"));
    badgeBack_->setFrame({42, 14, 12, 12});
    badge_ = makeLabel({0, 0, 12, 12}, 10, Color::white(), TextAlignment::Center);
    badgeBack_->addSubview(badge_);
    content.addSubview(badgeBack_);
}

void MessageCell::load()
{
    // Before initSelf has made the subviews there is nothing to fill.
    if (!time_) return;
    time_->setHidden(false);
    badgeBack_->setHidden(true);
    setImageWithURL(*avatar_, dictMessage_["sendPic"].toText(), "default_avatar");
    name_->setText(dictMessage_["friendName"].toText());
    // Content type 2 shows a picture placeholder in place of the message text.
    text_->setText(dictMessage_["msgContentType"].toInt() == 2 ? "[图片]" : dictMessage_["newMessage"].toText());
    badge_->setText(dictMessage_["unReadCount"].toText());
    // A count of zero or below hides the badge.
    badgeBack_->setHidden(dictMessage_["unReadCount"].toInt() <= 0);
    // When no time can be derived from the date, the label is left empty.
    time_->setText(DataUtils::getMessageTime(dictMessage_["sendDate"].toText()).value_or(""));
}
