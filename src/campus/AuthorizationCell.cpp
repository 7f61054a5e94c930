/*
 * Builds and fills one row of the sign-assistant list: initSelf must run once before
 * reloadDataWith, which reads the three views it creates, and a tap on the button is reported
 * through the block the screen sets.
 */
#include "campus/AuthorizationCell.h"

#include "campus/StudentModel.h"
#include "core/AvatarView.h"
#include "core/BaseLabel.h"
#include "platform/ui/Button.h"
#include "platform/ui/SignalImageView.h"
#include "platform/ui/SignalLabel.h"
#include "platform/ui/WebImage.h"

using namespace platform;

const ClassInfo& AuthorizationCell::classInfo()
{
    static const ClassInfo info("AuthorizationCell", &TableViewCell::classInfo());
    return info;
}

void AuthorizationCell::initSelf()
{
    avatar_ = AvatarView::initFrame({10, 5, 40, 40}, nullptr, Color::rgb(128, 128, 128));
    name_ = BaseLabel::initLabel("", Font::system(18), Color::black(), TextAlignment::Left);
    name_->setFrame({avatar_->frame().maxX() + 10, 0, 200, 50});
    // The x is the row's width less 100, read now, so a later change of the row's width does not
    // move the button.
    selectBtn_ = make<Button>(Rect{width() - 100, 10, 64, 31});
    selectBtn_->setImageNamed("shouquan");
    selectBtn_->setImageNamed("shouquanselected", StateSelected);
    selectBtn_->addTarget(this, &AuthorizationCell::selectClickBtn, TouchUpInside);
    addSubview(avatar_);
    addSubview(name_);
    addSubview(selectBtn_);
}

void AuthorizationCell::reloadDataWith(const StudentModel& model)
{
    name_->setText(model.name);
    setImageWithURL(*avatar_, model.imageUrl, "default_avatar");
    selectBtn_->setSelected(isSelected_);
}

void AuthorizationCell::selectClickBtn(Control& sender)
{
    // The button flips its own state and the block gets the new one; isSelected_ is left alone, so
    // the next reloadDataWith sets the button back to whatever setIsSelected last gave.
    sender.setSelected(!sender.isSelected());
    if (studentBlock_) studentBlock_(sender.isSelected());
}
