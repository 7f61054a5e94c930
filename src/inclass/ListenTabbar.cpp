/*
 * The in-class tab bar, a TemplateCell. On load it selects tab 0, listens for "badge" notices to
 * redraw the unread badge, and adds a centre button. A tap on that button sends LISTEN_OFF to
 * whatever handles the bar's signals. Each redraw of the badges hides all of them first, shows the
 * unread sum, lays the template out again and raises the low elements.
 */
#include "inclass/ListenTabbar.h"

#include "core/BaseBoard.h"
#include "core/BaseLabel.h"
#include "core/TabbarRules.h"
#include "platform/base/NoticeCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/SignalLabel.h"
#include "platform/ui/TemplateQuery.h"

using namespace platform;

const ClassInfo& ListenTabbar::classInfo()
{
    static const ClassInfo info("ListenTabbar", &TemplateCell::classInfo());
    return info;
}

ListenTabbar::ListenTabbar() = default;

// The observer's callback captures this. It is removed here as well as in unload, so no notice
// reaches a destroyed bar.
ListenTabbar::~ListenTabbar() { NoticeCenter::shared().removeObserver(this); }

void ListenTabbar::load()
{
    TemplateCell::load();
    selectTab0();
    NoticeCenter::shared().addObserver(this, "badge", [this](const Notice&) { setBadgeStatus(); });
    loadCenterBtn();
}

void ListenTabbar::unload()
{
    NoticeCenter::shared().removeObserver(this);
    TemplateCell::unload();
}

void ListenTabbar::selectTab(int index)
{
    // TabbarRules is given deselectAll as its way to clear the bar, so each selection also redraws
    // the badge.
    TabbarRules::selectTab(*this, index, [this] { deselectAll(); });
}

void ListenTabbar::deselectAll()
{
    TabbarRules::unselectAll(*this);
    setBadgeStatus();
}

// Only the unread sum shows here, whatever the other flags hold.
void ListenTabbar::setBadgeStatus()
{
    // Everything is hidden first, so a badge left from an earlier count never stays up.
    TabbarRules::hideAllBadges(*this);
    TabbarRules::showUnreadBadge(*this, getMessageUnReadCount());
    // Laid out again after the badge changes, before the low elements are raised.
    templateQuery(*this).RELAYOUT();
    TabbarRules::raiseLowElements(*this);
}

int ListenTabbar::getMessageUnReadCount() const { return TabbarRules::unreadSum(); }

void ListenTabbar::loadCenterBtn()
{
    centreButton_ = std::make_shared<Button>(TabbarRules::centreButtonFrame());
    centreButton_->setBackgroundColor(Color::hex(TabbarRules::kCentreColour));
    centreButton_->addTarget(this, &ListenTabbar::btnListenClickAciton, TouchUpInside);

    auto icon = std::make_shared<ImageView>(Image::named("clock"));
    Size size = icon->image()->size();
    // The icon is centred across the button, 5 points from its top; the label sits 5 points below
    // the icon and is 14 high.
    icon->setFrame({(centreButton_->width() - size.width) / 2, 5, size.width, size.height});
    centreButton_->addSubview(icon);

    auto label = BaseLabel::initLabel("上课中", Font::system(13), Color::white(), TextAlignment::Center);
    label->setFrame({0, icon->frame().maxY() + 5, centreButton_->width(), 14});
    centreButton_->addSubview(label);
    addSubview(centreButton_);
}

void ListenTabbar::btnListenClickAciton() { sendUISignal(BaseBoard::LISTEN_OFF()); }
