/*
 * Drives the iPhone tab bar of the main board through a signed-in app harness. The tests check
 * which tab images and badges show for stored badge flags and for unread counts in the message
 * database. Badge state comes from UserDefaults keys and MessageDB rows, and the bar refreshes
 * when a "badge" notice is posted. Selecting tabs clears some flags and posts notices; the fixture
 * counts these through observers registered on itself and removes them in TearDown.
 */
#include "support/AppHarness.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"

#include "core/shell/AppTabbar_iPhone.h"
#include "core/shell/MainBoard.h"
#include "core/MessageDB.h"
#include "platform/base/NoticeCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabRouter.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <map>

using namespace platform;

namespace {

class MainTabbarTest : public AppHarness {
protected:
    void SetUp() override
    {
        AppHarness::SetUp();
        // Every test starts signed in, but each test calls startApp itself so it can set flags
        // first.
        signIn();
    }
    void TearDown() override
    {
        // The countPosts observers capture this, so they must be removed before the fixture is
        // destroyed.
        NoticeCenter::shared().removeObserver(this);
        AppHarness::TearDown();
    }

    AppTabbar_iPhone& bar() const { return *MainBoard::sharedInstance()->tabbar(); }
    // An element counts as shown when it is not hidden.
    bool shows(const char* id) const { return !bar().element(id)->isHidden(); }
    // The cast yields null for an element that is not a Label, so call this only with the badge
    // number ids.
    std::string text(const char* id) const { return dynamic_cast<Label*>(bar().element(id))->text(); }
    static void flag(const char* key, const Value& value) { UserDefaults::standard().set(key, value); }

    // Conversation rows with these unread counts, each from another friend.
    static void conversations(std::initializer_list<Value> counts)
    {
        MessageDB& store = *MessageDB::sharedInstance();
        Value rows = store.queryFriendMessage();
        // Deletes every existing conversation row first, so counts from an earlier case do not add
        // up.
        for (const auto& row : rows.elements()) store.deleteFriendMessage(row);
        int friendId = 100;
        // Braced initialisers run left to right, so id and friendId both get the current number
        // before it increments: counts {60, 40} give rows 100 and 101.
        for (const auto& count : counts)
            store.insert(Value::dict({{"id", std::to_string(friendId)},
                                      {"friendId", std::to_string(friendId++)},
                                      {"msgType", 1},
                                      {"unReadCount", count},
                                      {"sendDate", "20160301 10:00:00"}}));
        // The post makes the bar re-read the unread counts before the checks.
        NoticeCenter::shared().post("badge");
    }

    int countPosts(const std::string& name)
    {
        // Resets the count, then adds an observer that increments it on each post of that name;
        // the returned 0 is unused.
        posts_[name] = 0;
        NoticeCenter::shared().addObserver(this, name, [this, name](const Notice&) { ++posts_[name]; });
        return 0;
    }
    std::map<std::string, int> posts_;
};

TEST_F(MainTabbarTest, FirstShowSelectsTheTimetableTab)
{
    startApp();
    EXPECT_TRUE(shows("#img_tab0"));
    EXPECT_TRUE(dynamic_cast<Control*>(bar().element("#btn_tab0"))->isSelected());
    for (const char* other : {"#img_tab1", "#img_tab2", "#img_tab3", "#img_tab4"}) EXPECT_FALSE(shows(other)) << other;
    EXPECT_EQ(TabRouter::shared().current()->className(), "ClassRoomBoard");
    // The bar lies over the bottom edge, its elements within it.
    EXPECT_EQ(bar().frame(), (Rect{0, 568 - 50 + 1, 320, 50}));
    EXPECT_EQ(bar().element("#btn_tab1")->frame().y, 0);
    // Centred: 128 + 64 / 2 = 160, half of the bar's 320 width.
    EXPECT_EQ(bar().centreButton()->frame(), (Rect{128, 0, 64, 50}));
}

TEST_F(MainTabbarTest, MessageBadgeShowsItsCountOnTabOneUntilTheTabIsChosen)
{
    flag("messageBadge", true);
    flag("messageBadgeNum", 3);
    startApp();
    EXPECT_TRUE(shows("#badge-bg1"));
    EXPECT_TRUE(shows("#badge1"));
    EXPECT_EQ(text("#badge1"), "3");

    // Choosing tab 1 clears the stored flag as well as hiding the badge; the route changes only
    // after the switch duration.
    tap(*bar().element("#btn_tab1"));
    EXPECT_FALSE(UserDefaults::standard().boolForKey("messageBadge"));
    EXPECT_FALSE(shows("#badge-bg1"));
    EXPECT_FALSE(shows("#badge1"));
    EXPECT_EQ(MainBoard::sharedInstance()->selIndexPage(), 1);
    advance(TabRouter::kSwitchDuration);
    EXPECT_EQ(TabRouter::shared().current()->className(), "NotesBoard");
}

TEST_F(MainTabbarTest, RoadAndPublicFlagsShowTheirBadgesAndTabThreeNever)
{
    flag("roadBadge", true);
    flag("publicBadge", true);
    flag("publicBadgeNum", "12");
    flag("friendBadge", true);
    startApp();
    // Tab 0 was selected at creation, which cleared its flag before the bar observed it.
    EXPECT_FALSE(shows("#badge-bg0"));
    // Setting the flag again and posting brings back tab 0's background, with no number label for
    // it.
    flag("roadBadge", true);
    NoticeCenter::shared().post("badge");
    EXPECT_TRUE(shows("#badge-bg0"));
    EXPECT_FALSE(shows("#badge0"));
    EXPECT_TRUE(shows("#badge-bg2"));
    // publicBadgeNum was stored as the string "12" and shows as given.
    EXPECT_EQ(text("#badge2"), "12");
    // friendBadge was set, yet tab 3 shows no badge.
    EXPECT_FALSE(shows("#badge-bg3"));
    EXPECT_FALSE(shows("#badge3"));
}

TEST_F(MainTabbarTest, UnreadSumOnTabFour)
{
    startApp();
    struct Case {
        std::initializer_list<Value> counts;
        const char* shown;   // nullptr: no badge
    };
    // Only positive counts add up, whether stored as numbers or as text, and null adds nothing:
    // {5, -3, 0} shows 5, not 2. A sum above 99, such as 60 + 40 = 100, shows "...", and a sum of
    // zero or less hides the badge.
    const Case cases[] = {
        {{99}, "99"},
        {{60, 40}, "..."},
        {{5, -3, 0}, "5"},
        {{"2", Value()}, "2"},
        {{0, -1}, nullptr},
        {{}, nullptr},
    };
    for (const auto& c : cases) {
        conversations(c.counts);
        if (c.shown) {
            EXPECT_TRUE(shows("#badge-bg4")) << c.shown;
            EXPECT_TRUE(shows("#badge4")) << c.shown;
            EXPECT_EQ(text("#badge4"), c.shown);
        } else {
            EXPECT_FALSE(shows("#badge-bg4"));
            EXPECT_FALSE(shows("#badge4"));
        }
    }
}

TEST_F(MainTabbarTest, ChoosingTabFourLeavesItsBadgeWhileMessagesAreUnread)
{
    startApp();
    conversations({4});
    // Unlike tab 1, selecting tab 4 does not clear its badge while rows are unread.
    tap(*bar().element("#btn_tab4"));
    EXPECT_TRUE(shows("#badge-bg4"));
    EXPECT_EQ(text("#badge4"), "4");
}

TEST_F(MainTabbarTest, SelectingTabTwoPostsNewPublicInfoOnceAndClearsTheFlag)
{
    startApp();
    countPosts("newPublicInfo");
    flag("publicBadge", true);
    bar().selectTab2();
    EXPECT_EQ(posts_["newPublicInfo"], 1);
    EXPECT_FALSE(UserDefaults::standard().boolForKey("publicBadge"));
    // A second selection of tab 2, with the flag already cleared, adds no post.
    bar().selectTab2();
    EXPECT_EQ(posts_["newPublicInfo"], 1);
}

TEST_F(MainTabbarTest, TabsThreeAndFourPostNewMessageAndClearTheFriendFlag)
{
    startApp();
    countPosts("newMessage");
    for (int tab : {3, 4}) {
        flag("friendBadge", true);
        bar().selectTab(tab);
        EXPECT_FALSE(UserDefaults::standard().boolForKey("friendBadge"));
    }
    // Tabs 3 and 4 posted once each; returning to tab 3 with the flag cleared adds none, so the
    // count stays at 2.
    bar().selectTab3();
    EXPECT_EQ(posts_["newMessage"], 2);
}

TEST_F(MainTabbarTest, SelectIndexPageSelectsWithoutChangingTheRememberedTab)
{
    startApp();
    MainBoard& board = *MainBoard::sharedInstance();
    board.selectIndexPage(3);
    EXPECT_TRUE(shows("#img_tab3"));
    EXPECT_EQ(TabRouter::shared().current()->className(), "PublicBoard");
    // selIndexPage still gives 0, the tab chosen at start.
    EXPECT_EQ(board.selIndexPage(), 0);
    // Indices outside 0 to 4 are ignored, and tab 3 stays shown.
    board.selectIndexPage(5);
    board.selectIndexPage(-1);
    EXPECT_TRUE(shows("#img_tab3"));
}

}  // namespace
