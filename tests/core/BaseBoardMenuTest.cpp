/*
 * Drives the timetable's right-bar menu through the app harness: each test signs in, starts the
 * app, opens the menu by tapping the navigation bar's right button, and checks the menu's layout,
 * its replacement on a second open, how taps and Escape close it, and which screen each row
 * pushes. The fixture reads the current tab through TabRouter as a BaseBoard and the main stack
 * through MainBoard's shared instance, so both are usable only after startApp in SetUp. panel
 * reads the first subview of the popup view, so it is only called once openMenu has made one.
 */
#include "support/AppHarness.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"

#include "core/shell/MainBoard.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/TabRouter.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewQuery.h"
#include "timetable/ClassRoomBoard.h"
#include "timetable/CurriculumBoard.h"

using namespace platform;

namespace {

class BaseBoardMenuTest : public AppHarness {
protected:
    // Order matters here: the harness's own setup runs first, then sign-in, then the app starts,
    // and every test relies on the timetable being the current tab afterwards.
    void SetUp() override
    {
        AppHarness::SetUp();
        signIn();
        startApp();
    }

    // Precondition: the current tab must be a BaseBoard, since the dynamic_cast result is
    // dereferenced without a check.
    BaseBoard& timetable() const { return *dynamic_cast<BaseBoard*>(TabRouter::shared().current()); }
    BoardStack& mainStack() const { return *MainBoard::sharedInstance()->stack(); }
    void openMenu()
    {
        // ASSERT_NE inside a void helper returns only from this helper, so a missing right button
        // fails the test without a tap and the calling test goes on.
        Button* right = mainStack().naviBar()->rightButton();
        ASSERT_NE(right, nullptr);
        tap(*right);
    }
    View* panel() const { return timetable().popupView()->subviews().front().get(); }
    // The popup pointer is tested first, so a menu that was never made reads as not shown instead
    // of being dereferenced.
    bool menuShown() const { return timetable().popupView() && timetable().popupView()->isShownOnScreen(); }
};

TEST_F(BaseBoardMenuTest, TheMenuDropsBelowTheBarWithItsSixRows)
{
    ASSERT_EQ(timetable().className(), "ClassRoomBoard");
    openMenu();
    ASSERT_TRUE(menuShown());
    // The popup cover fills the whole timetable view, and the panel holding the rows sits inside
    // it.
    EXPECT_EQ(timetable().popupView()->frame(), timetable().view()->bounds());
    // The panel is at x 175 and is 130 wide, so it ends at 305; its own y is 0 within the cover.
    EXPECT_EQ(panel()->frame(), (Rect{175, 0, 130, 270}));
    // On screen the panel starts at y 64, just under the navigation bar.
    EXPECT_EQ(panel()->screenFrame().y, 64);
    for (const char* row : {"张老师", "我的课堂", "历史测验", "历史提问", "设置", "个人中心"})
        EXPECT_NE(findText(row), nullptr) << row;
    // 设置 is the fifth row, index 4: the 64 screen top plus a 6 point inset plus 4 rows of 44 gives
    // y 246, and x is the panel's 175 plus 50.
    EXPECT_EQ(findText("设置")->screenFrame(), (Rect{175 + 50, 64 + 6 + 4 * 44, 80, 44}));
}

TEST_F(BaseBoardMenuTest, TouchingTheRightButtonTwiceLeavesOneFreshMenu)
{
    openMenu();
    // A weak_ptr to the first popup lets the test see whether the second open released it rather
    // than only hiding it.
    std::weak_ptr<View> first = timetable().popupView()->sharedView();
    openMenu();
    EXPECT_NE(timetable().popupView(), first.lock().get());
    EXPECT_TRUE(first.expired());
    // A single 设置 label anywhere on screen shows that the first menu's rows did not linger in the
    // view tree.
    EXPECT_EQ(ViewQuery::allWithText("设置").size(), 1u);
}

TEST_F(BaseBoardMenuTest, ATapAboveTheRowsKeepsTheMenuAndATapBesideItClosesIt)
{
    openMenu();
    Rect p = panel()->screenFrame();
    // Three points below the panel top lies above the first row, which starts 6 points down, and
    // this tap must leave the menu open.
    tapAt(p.x + 60, p.y + 3);
    EXPECT_TRUE(menuShown());
    // Forty points left of the panel is on the cover outside it, and this tap closes the menu.
    tapAt(p.x - 40, p.y + 100);
    EXPECT_FALSE(menuShown());
}

TEST_F(BaseBoardMenuTest, EscapeClosesTheMenuAsATapBesideItDoes)
{
    openMenu();
    ASSERT_TRUE(menuShown());
    EXPECT_TRUE(UserInput::pressEscape());
    EXPECT_FALSE(menuShown());
    // One controller on the main stack means Escape pushed no row's screen.
    EXPECT_EQ(mainStack().viewControllers().size(), 1u) << "no row was chosen";
    // A second Escape finds nothing to close and returns false.
    EXPECT_FALSE(UserInput::pressEscape()) << "nothing is left to close";
}

TEST_F(BaseBoardMenuTest, SettingsArePushedOnTheMainStackAndTheScreenLeavingClosesTheMenu)
{
    openMenu();
    View* cover = timetable().popupView();
    tapText("设置");
    EXPECT_EQ(mainStack().topViewController()->className(), "SettingBoard");
    EXPECT_EQ(mainStack().viewControllers().size(), 2u);
    // The row's signal leaves the menu alone; the timetable's disappearance closes it, and the
    // closed cover stays with the screen until the next menu.
    EXPECT_EQ(timetable().popupView(), cover);
    EXPECT_EQ(cover->superview(), nullptr);
    // The settings screen reports Appeared only after the push animation's duration has passed.
    advance(BoardStack::kPushDuration);
    EXPECT_EQ(mainStack().topViewController()->appearance(), ViewController::Appearance::Appeared);
}

TEST_F(BaseBoardMenuTest, EachRowOpensItsScreen)
{
    struct Case {
        const char* row;
        const char* screen;
    };
    // Each row is opened from a fresh menu, because the previous row's screen is popped back to
    // the timetable at the end of each loop.
    for (const Case& c : {Case{"张老师", "UserInfoBoard"}, Case{"我的课堂", "CurriculumBoard"},
                          Case{"历史测验", "HistoryTestBoard"}, Case{"历史提问", "HistoryQuestionBoard"},
                          Case{"个人中心", "PersonalCenterViewController"}}) {
        openMenu();
        tapText(c.row);
        advance(BoardStack::kPushDuration);
        ASSERT_EQ(mainStack().topViewController()->className(), c.screen) << c.row;
        // Only the course screen is checked for its user: it must hold the signed-in teacher's
        // record, whose nickName is the menu's first row.
        if (auto* course = dynamic_cast<CurriculumBoard*>(mainStack().topViewController())) {
            EXPECT_EQ(course->dictUser()["nickName"].toText(), "张老师");
        }
        // Pops without animation, so no advance is needed before the next row.
        mainStack().pop(false);
        // Back on the timetable, whose refresh holds touches under its loading tip until answered.
        ASSERT_TRUE(pumpUntil([&] { return tipText() != "正在加载"; }));
    }
}

TEST_F(BaseBoardMenuTest, ABackButtonPopsItsScreen)
{
    openMenu();
    tapText("设置");
    advance(BoardStack::kPushDuration);
    ASSERT_NE(mainStack().naviBar()->leftButton(), nullptr);
    tap(*mainStack().naviBar()->leftButton());
    advance(BoardStack::kPushDuration);
    // The back button returns to the main board itself, the root of the main stack.
    EXPECT_EQ(mainStack().topViewController(), MainBoard::sharedInstance().get());
}

}  // namespace
