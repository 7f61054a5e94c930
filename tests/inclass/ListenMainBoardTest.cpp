/*
 * Drives the in-class tab board through the app harness. Each test signs in, starts the app and
 * enters lesson 12, then checks what the board does. The checks cover the selected tab and its
 * screens, the bar's frames, the unread badge, the flags and notices each tab selection clears or
 * posts, and the centre button ending the class. board() and bar() dereference shared instances,
 * so tests call them only after startInClass. Notice observers added by count are removed in
 * TearDown.
 */
#include "support/AppHarness.h"

#include "core/DataUtils.h"
#include "core/shell/MainBoard.h"
#include "inclass/ListenMainBoard.h"
#include "inclass/ListenTabbar.h"
#include "core/MessageDB.h"
#include "platform/base/NoticeCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabRouter.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <map>

using namespace platform;

namespace {

class ListenMainBoardTest : public AppHarness {
protected:
    void SetUp() override
    {
        AppHarness::SetUp();
        signIn();
    }
    void TearDown() override
    {
        // Observers from count capture this and posts. They must go before the fixture is
        // destroyed, or a later post would touch freed memory.
        NoticeCenter::shared().removeObserver(this);
        AppHarness::TearDown();
    }

    void startInClass()
    {
        startApp();
        // A failed ASSERT only returns from this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test.
        ASSERT_TRUE(enterClass(lesson(12)));
    }
    ListenMainBoard& board() const { return *ListenMainBoard::sharedInstance(); }
    ListenTabbar& bar() const { return *board().tabbar(); }
    // element's result is dereferenced unchecked, so an id the bar lacks crashes rather than
    // failing.
    bool shows(const char* id) const { return !bar().element(id)->isHidden(); }
    static ViewController* tab(int index) { return TabRouter::shared().screenFor(ListenMainBoard::tabName(index)); }
    static void flag(const char* key, const Value& value) { UserDefaults::standard().set(key, value); }
    void count(const std::string& notice)
    {
        // Each post of the notice adds one to posts[notice]. The map's default value makes a
        // notice never posted read 0.
        NoticeCenter::shared().addObserver(this, notice, [this, notice](const Notice&) { ++posts[notice]; });
    }
    // The centre button ends the class; TheCentreButtonEndsClass checks this.
    void leaveClass() { tap(*bar().centreButton()); }

    std::map<std::string, int> posts;
};

TEST_F(ListenMainBoardTest, StartingClassShowsTheResourceTabSelectedUnderTheInClassBar)
{
    ASSERT_NO_FATAL_FAILURE(startInClass());
    EXPECT_EQ(board().selIndexPage(), 0);
    EXPECT_TRUE(shows("#img_tab0"));
    EXPECT_TRUE(dynamic_cast<Control*>(bar().element("#btn_tab0"))->isSelected());
    // Exactly one selection image is shown, the first tab's.
    for (const char* other : {"#img_tab1", "#img_tab2", "#img_tab3", "#img_tab4"}) EXPECT_FALSE(shows(other)) << other;
    EXPECT_EQ(TabRouter::shared().current()->className(), "ResourceBoard");
    EXPECT_EQ(tab(1)->className(), "QuestionBoard");
    EXPECT_EQ(tab(3)->className(), "TestBoard");
    // Index 2 has no screen registered under the in-class names.
    EXPECT_FALSE(TabRouter::shared().isRegistered(ListenMainBoard::TAB_2()));
    // The main screen's names stay beside these.
    EXPECT_TRUE(TabRouter::shared().isRegistered(MainBoard::TAB_0()));

    // The expected y, 519, is 568 - 50 + 1.
    EXPECT_EQ(bar().frame(), (Rect{0, 568 - 50 + 1, 320, 50}));
    EXPECT_EQ(bar().centreButton()->frame(), (Rect{128, 0, 64, 50}));
    // The in-class label must be on screen.
    EXPECT_NE(findText("上课中"), nullptr);
}

TEST_F(ListenMainBoardTest, EachClassStartGivesFreshTabScreensAndKeepsTheBar)
{
    ASSERT_NO_FATAL_FAILURE(startInClass());
    // Weak pointers keep the test from holding the old screens alive. If a screen is destroyed,
    // lock() gives null, which still differs from the new one.
    std::weak_ptr<Responder> resources = tab(0)->weak_from_this();
    std::weak_ptr<Responder> questions = tab(1)->weak_from_this();
    ListenTabbar* firstBar = &bar();
    Button* firstCentre = bar().centreButton();
    // Moves the selection off tab 0, so the checks after re-entry show it resets.
    tap(*bar().element("#btn_tab3"));
    advance(TabRouter::kSwitchDuration);

    leaveClass();
    advance(TabRouter::kSwitchDuration);
    ASSERT_TRUE(enterClass(lesson(12)));
    advance(TabRouter::kSwitchDuration);
    EXPECT_NE(tab(0), resources.lock().get());
    EXPECT_NE(tab(1), questions.lock().get());
    // The bar and its centre button are the same objects across classes; only the tab screens are
    // rebuilt.
    EXPECT_EQ(&bar(), firstBar);
    EXPECT_EQ(bar().centreButton(), firstCentre);
    EXPECT_EQ(board().selIndexPage(), 0);
    EXPECT_TRUE(shows("#img_tab0"));
    EXPECT_EQ(TabRouter::shared().current(), tab(0));
}

TEST_F(ListenMainBoardTest, OnlyTheUnreadSumShowsAsABadge)
{
    // All four badge flags and two badge counts are set, yet tabs 0 to 3 must show no badge.
    for (const char* key : {"roadBadge", "messageBadge", "publicBadge", "friendBadge"}) flag(key, true);
    flag("messageBadgeNum", 3);
    flag("publicBadgeNum", 4);
    ASSERT_NO_FATAL_FAILURE(startInClass());
    MessageDB& store = *MessageDB::sharedInstance();
    store.insert(Value::dict({{"id", "1"}, {"friendId", "100"}, {"msgType", 1}, {"unReadCount", 5}, {"sendDate", "20160301 10:00:00"}}));
    // The expected "5" equals the first row's count alone, so this row with -2 adds nothing to the
    // shown sum.
    store.insert(Value::dict({{"id", "2"}, {"friendId", "101"}, {"msgType", 2}, {"unReadCount", -2}, {"sendDate", "20160301 10:00:01"}}));
    // Posting "badge" makes the bar refresh its badges from the stored messages.
    NoticeCenter::shared().post("badge");
    for (int n = 0; n < 4; ++n) {
        EXPECT_FALSE(shows(("#badge-bg" + std::to_string(n)).c_str())) << n;
        EXPECT_FALSE(shows(("#badge" + std::to_string(n)).c_str())) << n;
    }
    EXPECT_TRUE(shows("#badge-bg4"));
    EXPECT_EQ(dynamic_cast<Label*>(bar().element("#badge4"))->text(), "5");

    tap(*bar().element("#btn_tab4"));   // hidden by the choice, shown again by "badge"
    EXPECT_TRUE(shows("#badge-bg4"));
}

TEST_F(ListenMainBoardTest, SelectionsClearTheFlagsAndPostAsTheMainBarDoes)
{
    ASSERT_NO_FATAL_FAILURE(startInClass());
    // Counting starts before any tap, so each count covers every selection in this test.
    count("newMessage");
    count("newPublicInfo");
    count("badge");

    flag("messageBadge", true);
    tap(*bar().element("#btn_tab1"));
    EXPECT_FALSE(UserDefaults::standard().boolForKey("messageBadge"));
    advance(TabRouter::kSwitchDuration);
    EXPECT_EQ(TabRouter::shared().current()->className(), "QuestionBoard");

    flag("friendBadge", true);
    tap(*bar().element("#btn_tab3"));
    // Two taps on the same tab must post newMessage once.
    tap(*bar().element("#btn_tab3"));
    EXPECT_EQ(posts["newMessage"], 1);
    EXPECT_FALSE(UserDefaults::standard().boolForKey("friendBadge"));

    flag("publicBadge", true);
    bar().selectTab2();
    // Selecting tab 2 twice in code must post newPublicInfo once.
    bar().selectTab2();
    EXPECT_EQ(posts["newPublicInfo"], 1);
    EXPECT_FALSE(UserDefaults::standard().boolForKey("publicBadge"));

    flag("roadBadge", true);
    tap(*bar().element("#btn_tab0"));
    EXPECT_FALSE(UserDefaults::standard().boolForKey("roadBadge"));
    // Six selections were made (tab 1, tab 3 twice, tab 2 twice, tab 0). Six posts means each
    // selection posts "badge", repeats included.
    EXPECT_EQ(posts["badge"], 6);
    EXPECT_EQ(board().selIndexPage(), 0);
}

TEST_F(ListenMainBoardTest, TheCentreButtonEndsClass)
{
    ASSERT_NO_FATAL_FAILURE(startInClass());
    tap(*bar().centreButton());
    // Leaving clears the listening state kept by DataUtils.
    EXPECT_FALSE(DataUtils::sharedInstance()->isListen());
    // The root stack's first controller must be the shared main board again.
    EXPECT_EQ(dynamic_cast<BoardStack*>(window()->rootViewController())->firstViewController(),
              MainBoard::sharedInstance().get());
}

}  // namespace
