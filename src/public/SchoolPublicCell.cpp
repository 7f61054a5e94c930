/*
 * A table cell for one school account. initSelf builds the avatar, title, description and
 * right-hand button once. load fills them from the record given to setDictPublic, and loadButton
 * picks the button's image and signal. The button sends its signal with the record attached, for
 * SchoolPublicView to handle.
 */
#include "public/SchoolPublicCell.h"

#include "core/AvatarView.h"
#include "core/BaseButton.h"
#include "core/BaseLabel.h"
#include "core/LoginStore.h"
#include "platform/gfx/Image.h"
#include "platform/ui/SignalImageView.h"
#include "platform/ui/SignalLabel.h"
#include "platform/ui/WebImage.h"
#include "public/SchoolPublicView.h"

using namespace platform;

const ClassInfo& SchoolPublicCell::classInfo()
{
    static const ClassInfo info("SchoolPublicCell", &TableViewCell::classInfo());
    return info;
}

ImageView* SchoolPublicCell::avatar() const { return avatar_.get(); }
Label* SchoolPublicCell::title() const { return title_.get(); }
Label* SchoolPublicCell::description() const { return description_.get(); }

bool SchoolPublicCell::ownedByUser(const Value& record)
{
    // Both ids are compared with toInt, so a text "12" and a number 12 match.
    return record["createUserId"].toInt() == LoginStore::userId().toInt();
}

void SchoolPublicCell::initSelf()
{
    // The avatar is 40 points square at (15, 10). The title starts 10 points to its right, and the
    // description sits under the title at the same width.
    avatar_ = AvatarView::initFrame({15, 10, 40, 40}, Image::named("demo_icon1"), Color::clear());
    title_ = BaseLabel::initLabel("", Font::system(14), Color::rgb(60, 60, 60), TextAlignment::Left);
    title_->setFrame({avatar_->frame().maxX() + 10, avatar_->frame().y, 200, 25});
    description_ = BaseLabel::initLabel("", Font::system(12), Color::rgb(173, 173, 173), TextAlignment::Left);
    description_->setFrame({title_->frame().x, title_->frame().maxY(), title_->frame().width, 25});
    labelStatus_ = BaseButton::initBaseBtn(Image::named("public_publish"), nullptr);
    // The button is a 60-point square at x 252, as tall as the 60-point row.
    labelStatus_->setFrame({252, 0, 60, 60});
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{avatar_, title_, description_, labelStatus_})
        addSubview(v);
}

void SchoolPublicCell::load()
{
    // load does nothing before initSelf has built the views.
    if (!avatar_) return;
    // "default_avatar" is shown until the picture from "picUrl" arrives.
    setImageWithURL(*avatar_, dictPublic_["picUrl"].toText(), "default_avatar");
    title_->setText(dictPublic_["name"].toText());
    description_->setText(dictPublic_["description"].toText());
    loadButton();
}

void SchoolPublicCell::loadButton()
{
    // The button is unhidden on every load, because a reused cell may have hidden it for a type-2
    // account.
    labelStatus_->setHidden(false);
    std::string picture = "public_publish";
    std::string signal = SchoolPublicView::PUBLISH();
    // The owner always gets the publish button. Everyone else gets unfollow when
    // "inPublicOrgStatus" is true and follow when it is not.
    if (!ownedByUser(dictPublic_)) {
        const bool following = dictPublic_["inPublicOrgStatus"].toBool();
        picture = following ? "public_cancel" : "public_attention";
        signal = following ? SchoolPublicView::CANCEL() : SchoolPublicView::ATTENTION();
        // Only non-owners lose the button on type 2 accounts.
        if (dictPublic_["publicOrgType"].toInt() == 2) labelStatus_->setHidden(true);
    }
    labelStatus_->setBackgroundImageNamed(picture);
    labelStatus_->setImageNamed(picture);
    // The record travels with the signal, so the handler knows which account was pressed.
    labelStatus_->setSignal(signal, dictPublic_);
}
