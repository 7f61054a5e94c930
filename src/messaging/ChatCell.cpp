/*
 * Draws one chat message row: initSelf builds the subviews once, then load fills them from the
 * message dictionary each time the cell is used. load sizes the emoji text first, lets layoutSide
 * place avatar, name and bubble on the sender's side, then lets showPicture or showNote reshape
 * that layout for a picture or a note. The text view and the photo are subviews of the bubble, so
 * they move with it. Each load sets every visibility flag again, since a reused cell still shows
 * the previous message's state.
 */
#include "messaging/ChatCell.h"

#include "core/AvatarView.h"
#include "core/DataUtils.h"
#include "core/LoginStore.h"
#include "messaging/ChatBoard.h"
#include "messaging/MojiView.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/SignalImageView.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/WebImage.h"

using namespace platform;

namespace {

const Color kLabelGrey = Color::rgb(206, 206, 206);
constexpr double kOwnAvatarX = 270, kBubbleGap = 3, kBubbleExtraWidth = 35, kBubbleExtraHeight = 20;
constexpr double kPictureBubbleWidth = 110, kPictureBubbleHeight = 90;
constexpr double kNoteWidthSpan = 320, kNoteExtra = 40;

std::shared_ptr<Label> makeLabel(Rect frame, double fontSize, Color text, Color background, double corner)
{
    auto label = make<Label>(frame);
    label->setFont(Font::system(fontSize));
    label->setTextColor(text);
    label->setBackgroundColor(background);
    label->setCornerRadius(corner);
    label->setClipsToBounds(true);
    label->setTextAlignment(TextAlignment::Center);
    return label;
}

// Own and partner messages use different bubble images, stretched to whatever frame the bubble
// gets.
ImageRef bubbleImage(bool mine) { return Image::named(mine ? "chat_me_bg" : "chat_other_bg")->stretchable(10, 15); }

}  // namespace

const ClassInfo& ChatCell::classInfo()
{
    static const ClassInfo info("ChatCell", &TableViewCell::classInfo());
    return info;
}

ImageView* ChatCell::imgAvatar() const { return imgAvatar_.get(); }
ImageView* ChatCell::imgPhoto() const { return imgPhoto_.get(); }

// Must run before load; load does nothing until these views exist.
void ChatCell::initSelf()
{
    View& content = *contentView();
    lbTime_ = makeLabel({90, 5, 140, 20}, 12, Color::black(), kLabelGrey, 5);
    content.addSubview(lbTime_);
    imgAvatar_ = AvatarView::initFrame({10, 10, 40, 40}, Image::named("friend_avatar_bg"), Color::rgb(200, 200, 200));
    imgAvatar_->setContentMode(ContentMode::ScaleToFill);
    imgAvatar_->setClipsToBounds(true);
    content.addSubview(imgAvatar_);
    lbName_ = makeLabel({53, 5, 200, 20}, 14, Color::black(), Color::clear(), 0);
    lbName_->setTextAlignment(TextAlignment::Left);
    content.addSubview(lbName_);
    imgContent_ = make<ImageView>(Rect{});
    imgContent_->setContentMode(ContentMode::ScaleToFill);
    content.addSubview(imgContent_);
    // Positions of the text and the photo are relative to the bubble, not to the row.
    mojiView_ = make<MojiView>();
    imgContent_->addSubview(mojiView_);
    imgPhoto_ = make<SignalImageView>(Rect{15, 10, 70, 70});
    imgPhoto_->setContentMode(ContentMode::AspectFill);
    imgContent_->addSubview(imgPhoto_);
    lbEnterNote_ = makeLabel({}, 12, Color::white(), kLabelGrey, 2);
    content.addSubview(lbEnterNote_);
}

// Compared as integers, so a text id and a numeric id of the same user both count as own.
bool ChatCell::isMine() const { return dictMessage_["sendUserId"].toInt() == LoginStore::userId().toInt(); }

void ChatCell::load()
{
    if (!mojiView_) return;
    bool mine = isMine();
    // Every view below the time label shifts down by kTimeTop (30) when the row shows a time.
    double top = dictMessage_["showTime"].toBool() ? kTimeTop : 0;
    // Must come before layoutSide, which sizes the bubble from the text view's frame.
    mojiView_->setContent(dictMessage_, "content", kTextWidth);
    setImageWithURL(*imgAvatar_, dictMessage_["sendUserPic"].toText(), "default_avatar");
    lbName_->setText(dictMessage_["sendUserName"].toText());
    std::optional<std::string> time = dictMessage_["showTime"].toBool()
                                          ? DataUtils::getChatTime(dictMessage_["sendDate"].toText())
                                          : std::nullopt;
    // The time stays hidden both when the row shows none and when getChatTime yields nothing.
    lbTime_->setHidden(!time);
    lbTime_->setText(time.value_or(""));
    layoutSide(mine, top);
    switch (dictMessage_["contentType"].toInt()) {
    case 1:
        // A reused cell may still have its photo showing from a picture message.
        mojiView_->setHidden(false);
        imgPhoto_->setHidden(true);
        break;
    case 2:
        showPicture(mine);
        break;
    case 3:
        showNote();
        break;
    default:
        // Kinds this client does not know show nothing (their rows are 0 high anyway).
        lbTime_->setHidden(true);
        imgAvatar_->setHidden(true);
        lbName_->setHidden(true);
        imgContent_->setHidden(true);
        break;
    }
}

void ChatCell::layoutSide(bool mine, double top)
{
    Size text = mojiView_->frame().size();
    // Example: text 100 by 40 gives a bubble 135 by 60; for an own message its x is 270 - 3 - 135
    // = 132, ending 3 points left of the avatar.
    double bubbleWidth = text.width + kBubbleExtraWidth, bubbleHeight = text.height + kBubbleExtraHeight;
    lbName_->setHidden(mine || isFriendChat_);
    // Reset here because showNote hides these views and a reused cell keeps that.
    lbEnterNote_->setHidden(true);
    imgAvatar_->setHidden(false);
    imgContent_->setHidden(false);
    // Text bubbles take no taps; showPicture turns this back on.
    imgContent_->setUserInteractionEnabled(false);
    imgContent_->setImage(bubbleImage(mine));
    if (mine) {
        imgAvatar_->setFrame({kOwnAvatarX, top + 10, 40, 40});
        lbName_->setFrame({313, top + 5, 200, 20});
        imgContent_->setFrame({kOwnAvatarX - kBubbleGap - bubbleWidth, top + 20, bubbleWidth, bubbleHeight});
        mojiView_->setOrigin({10, 10});
    } else {
        imgAvatar_->setFrame({10, top + 10, 40, 40});
        lbName_->setFrame({53, top + 5, 200, 20});
        imgContent_->setFrame({53, top + 25, bubbleWidth, bubbleHeight});
        mojiView_->setOrigin({20, 10});
    }
}

void ChatCell::showPicture(bool mine)
{
    mojiView_->setHidden(true);
    imgPhoto_->setHidden(false);
    // Needed so a tap reaches the photo inside the bubble and sends PHOTO_FULL with its address.
    imgContent_->setUserInteractionEnabled(true);
    std::string url = dictMessage_["content"].toText();
    setImageWithURL(*imgPhoto_, url, "loading100");
    imgPhoto_->setTapSignal(ChatBoard::PHOTO_FULL(), Value(url));
    Rect bubble = imgContent_->frame();
    // An own picture keeps the text bubble's right edge: x 132, width 135 gives x 157, ending at
    // 267.
    double x = mine ? bubble.x + bubble.width - kPictureBubbleWidth : bubble.x;
    imgContent_->setFrame({x, bubble.y, kPictureBubbleWidth, kPictureBubbleHeight});
    imgPhoto_->setFrame({mine ? 15.0 : 20.0, 10, 70, 70});
}

void ChatCell::showNote()
{
    std::string note = dictMessage_["content"].toText();
    // A note wider than the row shows no more than the row's width of it.
    float width = static_cast<float>(TextMeasurer::lineWidth(note, Font::system(12), kNoteWidthSpan));
    width += static_cast<float>(kNoteExtra);
    // Example: with the time label at y 5 and 20 high the note starts at 27; without it, at 2.
    double y = lbTime_->isHidden() ? 2 : lbTime_->frame().y + lbTime_->frame().height + 2;
    lbEnterNote_->setText(note);
    // Centred in 320: a note measured 200 wide becomes 240 and starts at x 40.
    lbEnterNote_->setFrame({(kNoteWidthSpan - width) / 2, y, width, 20});
    lbEnterNote_->setHidden(false);
    lbName_->setHidden(true);
    imgAvatar_->setHidden(true);
    imgContent_->setHidden(true);
}
