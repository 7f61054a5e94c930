/*
 * Shows one contact row: initSelf builds the grey-backed avatar and a name label beside it, and
 * load fills them from dictContact_'s nickName and picUrl.
 */
#include "messaging/ContactCell.h"

#include "core/AvatarView.h"
#include "core/BaseLabel.h"
#include "platform/ui/SignalImageView.h"
#include "platform/ui/WebImage.h"

using namespace platform;

const ClassInfo& ContactCell::classInfo()
{
    static const ClassInfo info("ContactCell", &TableViewCell::classInfo());
    return info;
}

Label* ContactCell::nameLabel() const { return name_.get(); }

void ContactCell::initSelf()
{
    avatar_ = AvatarView::initFrame({10, 5, 40, 40}, nullptr, Color::rgb(128, 128, 128));
    name_ = BaseLabel::initLabel("", Font::system(18), Color::black(), TextAlignment::Left);
    // The name spans the full row height, beside the avatar.
    name_->setFrame({avatar_->frame().maxX() + 10, 0, 200, kRowHeight});
    addSubview(avatar_);
    addSubview(name_);
}

// Also the creation hook of every responder, which comes before initSelf has built the views.
void ContactCell::load()
{
    if (!name_) return;
    name_->setText(dictContact_["nickName"].toText());
    setImageWithURL(*avatar_, dictContact_["picUrl"].toText(), "default_avatar");
}
