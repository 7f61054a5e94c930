/*
 * Lays out and fills one four-student row of the roll-call grid: initSelf builds each slot's views
 * once, load shows or hides them from the records set through setDictUser, and each shown slot's
 * button carries its record in a CHECK_IN signal to the roll-call screen.
 */
#include "campus/CheckinCell.h"

#include "campus/CheckinBoard.h"
#include "core/AvatarView.h"
#include "core/BaseLabel.h"
#include "platform/gfx/Image.h"
#include "platform/ui/SignalButton.h"
#include "platform/ui/SignalImageView.h"
#include "platform/ui/SignalLabel.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/WebImage.h"

using namespace platform;

namespace {

constexpr double kAvatarInset = 20;
constexpr double kAvatarTop = 10;
constexpr double kAvatarSize = 40;

ImageRef slotBackground(bool signedIn)
{
    return Image::named(signedIn ? "checkin_bg" : "uncheckin_bg")->stretchable(2, 2);
}

}  // namespace

const ClassInfo& CheckinCell::classInfo()
{
    static const ClassInfo info("CheckinCell", &TableViewCell::classInfo());
    return info;
}

void CheckinCell::initSelf()
{
    for (int i = 0; i < kSlots; ++i) {
        Slot& s = slots_[static_cast<size_t>(i)];
        // Slots sit side by side 80 wide, at x 0, 80, 160 and 240; the 40-wide avatar starts 20
        // in, which centres it in its slot.
        s.btn = make<SignalButton>(Rect{kSlotWidth * i, 0, kSlotWidth, kSlotWidth});
        s.btn->setBackgroundImage(slotBackground(false));
        s.avatar = AvatarView::initFrame({s.btn->frame().x + kAvatarInset, kAvatarTop, kAvatarSize, kAvatarSize}, nullptr,
                                         Color::clear());
        s.name = BaseLabel::initLabel("", Font::system(13), Color::rgb(45, 45, 45), TextAlignment::Center);
        s.imgCheck = make<SignalImageView>();
        s.imgCheck->setImage(Image::named("check"));
        addSubview(s.btn);
        addSubview(s.avatar);
        addSubview(s.name);
        addSubview(s.imgCheck);
    }
}

void CheckinCell::load()
{
    // Also the creation hook, which runs before initSelf has built anything.
    if (!slots_[0].btn) return;
    for (int i = 0; i < kSlots; ++i) {
        Slot& s = slots_[static_cast<size_t>(i)];
        const Value& record = dictUser_[static_cast<size_t>(i)];
        // The first slot of a row always has its student.
        bool empty = i > 0 && !record.isDict();
        s.btn->setHidden(empty);
        s.avatar->setHidden(empty);
        s.name->setHidden(empty);
        if (empty) {
            s.imgCheck->setHidden(true);
            continue;
        }
        loadSlot(s, record);
    }
}

void CheckinCell::loadSlot(Slot& s, const Value& record)
{
    std::string name = record["stuName"].toText();
    s.name->setText(name);
    const Rect button = s.btn->frame();
    // No more of a name than a screen's height of it shows.
    const double nameHeight = TextMeasurer::textSize(name, s.name->font(), {kSlotWidth, MainScreen::height()}).height;
    s.name->setFrame({button.x, s.avatar->frame().maxY(), kSlotWidth, nameHeight});
    // The check mark takes the name's measured height too, placed 60 in and 10 down from the
    // slot's button.
    s.imgCheck->setFrame({button.x + 60, button.y + 10, 11, nameHeight});
    setImageWithURL(*s.avatar, record["stuPicUrl"].toText(), "default_avatar");
    bool signedIn = record["signStatus"].toBool();
    s.imgCheck->setHidden(!signedIn);
    s.btn->setBackgroundImage(slotBackground(signedIn));
    // The record goes with the signal, so a tap names its student rather than its slot.
    s.btn->setSignal(CheckinBoard::CHECK_IN(), record);
}
