#pragma once

#include "platform/gfx/Geometry.h"

#include <functional>
#include <string>

namespace platform {
class TemplateCell;
class View;
}  // namespace platform

// What the main and the in-class tab bars do alike: selecting a tab with its badge flag and
// notifications, the unread sum of the conversation store, the centre button's place, and
// moving up the elements that the bar's template places below the bar.
class TabbarRules {
public:
    static constexpr int kTabCount = 5;
    static constexpr double kBarHeight = 50;
    static constexpr double kCentreWidth = 64;
    static constexpr unsigned kCentreColour = 0x19A543;

    // Selects tab `index` (0 to 4) on the bar, in order: the bar's own deselectAll, the tab's
    // image and button, its flag (posting "newPublicInfo" or "newMessage" first when the flag
    // was set), its badge background hidden, the bar relaid out, then "badge" posted.
    static void selectTab(platform::TemplateCell& bar, int index, const std::function<void()>& deselectAll);
    // Hides every tab's image and unselects every tab's button.
    static void unselectAll(platform::TemplateCell& bar);
    // Hides every badge background and badge text.
    static void hideAllBadges(platform::TemplateCell& bar);
    // Shows tab 4's badge with the unread sum while it is above 0.
    static void showUnreadBadge(platform::TemplateCell& bar, int unread);

    // Every direct subview whose top is at 40 or more goes up by 50 points.
    static void raiseLowElements(platform::View& bar);
    // The sum of the unread counts above 0 over the signed-in user's conversations.
    static int unreadSum();
    // "%d", or "..." above 99.
    static std::string unreadText(int unread);
    // Over the middle of the bar.
    static platform::Rect centreButtonFrame();

    static std::string elementId(const char* format, int index);
};
