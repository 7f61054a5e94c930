/*
 * Tests the shared status-bar strip that shows a message over the system status bar, on a main run
 * loop whose clock the tests advance by hand. Showing a message makes the strip visible at once,
 * but sets the text only half a second later; each new message restarts that wait. Hiding fades
 * the strip out over half a second, then hides it and clears its text. The shared instance is
 * reset before and after each test, so each test starts from a fresh strip.
 */
#include "core/MessageStatusBar.h"

#include "platform/base/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/UiReset.h"

#include <gtest/gtest.h>

using platform::Rect;
using platform::Window;

namespace {

class MessageStatusBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::RunLoop::main().reset(true);
        platform::resetInterfaceState();
        MessageStatusBar::resetSharedInstance();
    }
    void TearDown() override
    {
        MessageStatusBar::resetSharedInstance();
        platform::RunLoop::main().reset(true);
    }

    static MessageStatusBar& bar() { return *MessageStatusBar::sharedInstance(); }
    static std::string text() { return bar().messageLabel()->text(); }
    // Moves the loop's clock forward, firing whatever falls due in that span.
    static void advance(double s) { platform::RunLoop::main().advance(platform::seconds(s)); }
};

TEST_F(MessageStatusBarTest, LiesOverTheStatusBarOneLevelAboveItHiddenUntilShown)
{
    EXPECT_EQ(bar().frame(), platform::StatusBar::frame());
    EXPECT_EQ(bar().windowLevel(), Window::kLevelStatusBar + 1);
    EXPECT_EQ(bar().backgroundColor(), platform::Color::black());
    EXPECT_TRUE(bar().isHidden());
    platform::Label* label = bar().messageLabel();
    EXPECT_EQ(label->frame(), bar().bounds());
    EXPECT_EQ(label->textColor(), platform::Color::white());
    EXPECT_EQ(label->textAlignment(), platform::TextAlignment::Right);
    EXPECT_TRUE(label->backgroundColor().isClear());
    // Each call to sharedInstance gives the same object.
    EXPECT_EQ(&bar(), MessageStatusBar::sharedInstance().get());
}

TEST_F(MessageStatusBarTest, TextShowsOnlyOnceTheStripHasGrown)
{
    Rect full = bar().frame();
    bar().showStatusMessage("您有新消息");
    EXPECT_FALSE(bar().isHidden());
    EXPECT_EQ(bar().alpha(), 1);
    EXPECT_EQ(bar().frame(), full);   // grown back to its width, with the text still to come
    EXPECT_EQ(text(), "");
    EXPECT_EQ(Window::windows().front(), &bar());
    // The text appears at exactly 0.5 s: 0.49 s is not enough, and 0.01 s more is.
    advance(0.49);
    EXPECT_EQ(text(), "");
    advance(0.01);
    EXPECT_EQ(text(), "您有新消息");
    // It stays until hidden.
    advance(60);
    EXPECT_EQ(text(), "您有新消息");
    EXPECT_FALSE(bar().isHidden());
}

TEST_F(MessageStatusBarTest, ASecondMessageClearsTheTextAndGrowsAgain)
{
    bar().showStatusMessage("first");
    advance(0.5);
    // A new message empties the shown text at once, and 0.3 s later it is still waiting.
    bar().showStatusMessage("second");
    EXPECT_EQ(text(), "");
    advance(0.3);
    EXPECT_EQ(text(), "");
    // A message replaced while growing never shows.
    bar().showStatusMessage("third");
    advance(0.49);
    EXPECT_EQ(text(), "");
    advance(0.01);
    EXPECT_EQ(text(), "third");
}

TEST_F(MessageStatusBarTest, HideFadesOutThenClearsAndHides)
{
    bar().showStatusMessage("您有新消息");
    advance(0.5);
    bar().hide();
    // Alpha drops to 0 at once, while the strip stays unhidden and keeps its text until the fade's
    // 0.5 s ends.
    EXPECT_EQ(bar().alpha(), 0);
    EXPECT_FALSE(bar().isHidden());
    EXPECT_EQ(text(), "您有新消息");
    advance(0.5);
    EXPECT_TRUE(bar().isHidden());
    EXPECT_EQ(text(), "");

    // Hiding a hidden notice leaves it hidden with no text.
    bar().hide();
    advance(0.5);
    EXPECT_TRUE(bar().isHidden());
    EXPECT_EQ(text(), "");
}

TEST_F(MessageStatusBarTest, AMessageDuringTheFadeStaysShown)
{
    bar().showStatusMessage("old");
    advance(0.5);
    bar().hide();
    advance(0.2);
    // A show 0.2 s into the fade cancels the hiding: after 0.5 s the strip is visible, opaque and
    // shows the new text.
    bar().showStatusMessage("new");
    advance(0.5);
    EXPECT_FALSE(bar().isHidden());
    EXPECT_EQ(bar().alpha(), 1);
    EXPECT_EQ(text(), "new");
}

}  // namespace
