/*
 * Holds the tab-bar rules that both bars share, acting on the bar's template elements by id:
 * "#img_tabN", "#btn_tabN", "#badge-bgN" and "#badgeN" for N from 0 to 4. selectTab clears the
 * tab's flag in the user defaults and posts notices. unreadSum reads the message store. The
 * geometry helpers work from the 50-point bar height and 64-point centre width.
 */
#include "core/TabbarRules.h"

#include "core/MessageDB.h"
#include "platform/base/NoticeCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/TemplateCell.h"
#include "platform/ui/TemplateQuery.h"

#include <cstdio>

using namespace platform;

namespace {

// The flag each tab's selection clears.
const char* flagOf(int index)
{
    // There is one flag per tab index from 0 to 4, and tabs 3 and 4 share one. Only selectTab
    // checks the range before this lookup.
    static const char* const flags[] = {"roadBadge", "messageBadge", "publicBadge", "friendBadge", "friendBadge"};
    return flags[index];
}

// Posted before clearing the flag when it was set.
const char* noticeOf(int index)
{
    // Tabs 0 and 1 post only the final "badge".
    if (index == 2) return "newPublicInfo";
    if (index == 3 || index == 4) return "newMessage";
    return nullptr;
}

}  // namespace

std::string TabbarRules::elementId(const char* format, int index)
{
    // 32 bytes holds the longest id, "#badge-bg" followed by any int.
    char id[32];
    std::snprintf(id, sizeof id, format, index);
    return id;
}

void TabbarRules::selectTab(TemplateCell& bar, int index, const std::function<void()>& deselectAll)
{
    if (index < 0 || index >= kTabCount) return;
    deselectAll();
    templateQuery(bar, elementId("#img_tab%d", index)).SHOW();
    templateQuery(bar, elementId("#btn_tab%d", index)).SELECT();
    UserDefaults& defaults = UserDefaults::standard();
    const char* flag = flagOf(index);
    // The flag is read before it is cleared, so the notice goes out only when the flag was set.
    if (const char* notice = noticeOf(index); notice && defaults.boolForKey(flag)) NoticeCenter::shared().post(notice);
    defaults.set(flag, false);
    templateQuery(bar, elementId("#badge-bg%d", index)).HIDE();
    templateQuery(bar).RELAYOUT();
    NoticeCenter::shared().post("badge");
}

void TabbarRules::unselectAll(TemplateCell& bar)
{
    for (int n = 0; n < kTabCount; ++n) {
        templateQuery(bar, elementId("#img_tab%d", n)).HIDE();
        templateQuery(bar, elementId("#btn_tab%d", n)).UNSELECT();
    }
}

void TabbarRules::hideAllBadges(TemplateCell& bar)
{
    for (int n = 0; n < kTabCount; ++n) {
        templateQuery(bar, elementId("#badge-bg%d", n)).HIDE();
        templateQuery(bar, elementId("#badge%d", n)).HIDE();
    }
}

void TabbarRules::showUnreadBadge(TemplateCell& bar, int unread)
{
    if (unread <= 0) return;
    templateQuery(bar, "#badge-bg4").SHOW();
    templateQuery(bar, "#badge4").SHOW().TEXT(unreadText(unread));
}

void TabbarRules::raiseLowElements(View& bar)
{
    for (const auto& element : bar.subviews()) {
        Rect frame = element->frame();
        // An element at y 60 moves to y 10.
        if (frame.y >= 40) element->setFrame({frame.x, frame.y - kBarHeight, frame.width, frame.height});
    }
}

int TabbarRules::unreadSum()
{
    Value rows = MessageDB::sharedInstance()->queryUnreadCounts();
    // The sum is kept in a long long so that many conversations cannot overflow an int; it is
    // capped at INT32_MAX on return, and negative counts are skipped.
    long long sum = 0;
    for (const auto& row : rows.elements()) {
        long long count = row["unReadCount"].toInt();
        if (count > 0) sum += count;
    }
    return sum > INT32_MAX ? INT32_MAX : static_cast<int>(sum);
}

// 99 gives "99", while 100 gives "...".
std::string TabbarRules::unreadText(int unread) { return unread > 99 ? "..." : std::to_string(unread); }

Rect TabbarRules::centreButtonFrame()
{
    // On a 375-wide screen, x is 155.5.
    return {(MainScreen::width() - kCentreWidth) / 2, 0, kCentreWidth, kBarHeight};
}
