#include "campus/StudentCell.h"

#include "campus/StudentListBoard.h"
#include "core/AvatarView.h"
#include "core/BaseButton.h"
#include "core/BaseLabel.h"
#include "platform/gfx/Image.h"
#include "platform/ui/SignalButton.h"
#include "platform/ui/SignalImageView.h"
#include "platform/ui/SignalLabel.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/WebImage.h"

using namespace platform;

namespace {

constexpr double kNameHeight = 16;
constexpr double kMarkSize = 18;
constexpr double kMostNameWidth = StudentCell::kSlotWidth * StudentCell::kSlots;

}  // namespace

const ClassInfo& StudentCell::classInfo()
{
    static const ClassInfo info("StudentCell", &TableViewCell::classInfo());
    return info;
}

void StudentCell::initSelf()
{
    for (size_t i = 0; i < kSlots; ++i) {
        auto button = BaseButton::initBaseBtn(Image::named("add_friend"), Image::named("add_friend_pre"));
        button->setBackgroundImage(Image::named("add_friend")->stretchable(2, 2));
        button->setBackgroundImage(Image::named("add_friend_pre")->stretchable(2, 2), StateHighlighted);
        button->setFrame({kSlotWidth * static_cast<double>(i), 0, kSlotWidth, kSlotWidth});
        btn_[i] = button;
        avatar_[i] = AvatarView::initFrame({button->frame().x + 20, 10, 40, 40}, Image::named("demo_icon1"),
                                           Color::clear());
        name_[i] = BaseLabel::initLabel("同学", Font::system(14), Color::rgb(45, 45, 45), TextAlignment::Center);
        imgStatus_[i] = make<SignalImageView>();
        imgStatus_[i]->setImageNamed("add1");
        addSubview(btn_[i]);
        addSubview(avatar_[i]);
        addSubview(name_[i]);
        addSubview(imgStatus_[i]);
    }
}

void StudentCell::load()
{
    // Also the creation hook, which runs before initSelf has built anything.
    if (!btn_[0]) return;
    for (size_t i = 0; i < kSlots; ++i) {
        layoutSlot(i);
        const Value& record = dictUser_[i];
        // The first slot of a row always has its user.
        const bool empty = i > 0 && !record.isDict();
        for (View* v : {static_cast<View*>(btn_[i].get()), static_cast<View*>(avatar_[i].get()),
                        static_cast<View*>(name_[i].get()), static_cast<View*>(imgStatus_[i].get())})
            v->setHidden(empty);
        if (!empty) fillSlot(i, record);
    }
}

// The name as wide as its text, centred under the slot even when it runs beyond it.
void StudentCell::layoutSlot(size_t i)
{
    SignalLabel& name = *name_[i];
    const std::string text = dictUser_[i].isDict() ? dictUser_[i]["nickName"].toText() : name.text();
    // A name wider than the row shows no more than the row's width of it.
    const double width = TextMeasurer::lineWidth(text, name.font(), kMostNameWidth);
    const Rect avatar = avatar_[i]->frame();
    name.setFrame({btn_[i]->frame().x + (kSlotWidth - width) / 2, avatar.maxY(), width, kNameHeight});
    imgStatus_[i]->setFrame({avatar.maxX() - 5, avatar.y - 5, kMarkSize, kMarkSize});
}

void StudentCell::fillSlot(size_t i, const Value& record)
{
    setImageWithURL(*avatar_[i], record["picUrl"].toText(), "default_avatar");
    name_[i]->setText(record["nickName"].toText());
    SignalImageView& mark = *imgStatus_[i];
    if (record["friendStatus"].toBool()) {
        // A touch on the mark of a friend reaches the slot's button.
        mark.setImageNamed("added");
        mark.setUserInteractionEnabled(false);
    } else {
        mark.setImageNamed("add1");
        mark.setTapSignal(StudentListBoard::ADD(), record);
    }
    btn_[i]->setSignal(StudentListBoard::DETAIL(), record);
}
