#include "support/ScreenHarness.h"

#include "core/LoginStore.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "views/login/ChooseRulerBoard.h"

using namespace platform;

namespace {

// The centres of the two role buttons, on a role screen that fills the window.
constexpr Point kTeacherButton{35 + 55.5, 190 + 55.5};
constexpr Point kStudentButton{175 + 55.5, 190 + 55.5};

class ChooseRulerBoardTest : public ScreenHarness {
protected:
    // The role screen as the start-up makes it for a device without a login.
    BoardStack* start() { return showScreen(make<ChooseRulerBoard>(), "root"); }

    // The role as a restart would read it from the disk.
    bool teacherOnDisk() const
    {
        UserDefaults onDisk(UserDefaults::standard().path());
        EXPECT_TRUE(onDisk.has("teacher"));
        return onDisk.boolForKey("teacher");
    }

    // The stack's screens, bottom first, by class.
    static std::vector<std::string> screens(const BoardStack& stack)
    {
        std::vector<std::string> names;
        for (const auto& screen : stack.viewControllers()) names.push_back(screen->className());
        return names;
    }

    // The verification is in front at once: shown, not sliding in.
    void expectVerificationInFront(const BoardStack& stack)
    {
        ASSERT_NE(visibleScreen(), nullptr);
        EXPECT_EQ(visibleScreen()->className(), "VerifyBoard");
        EXPECT_EQ(visibleScreen()->appearance(), ViewController::Appearance::Appeared);
        EXPECT_EQ(const_cast<BoardStack&>(stack).naviBar()->title(), "身份验证");
    }
};

TEST_F(ChooseRulerBoardTest, AFirstStartLandsOnTheVerificationWithTheTeacherRole)
{
    BoardStack* stack = start();
    EXPECT_EQ(screens(*stack), (std::vector<std::string>{"ChooseRulerBoard", "VerifyBoard"}));
    expectVerificationInFront(*stack);
    EXPECT_TRUE(LoginStore::isTeacher());
    EXPECT_TRUE(teacherOnDisk());
    // Only the verification is seen: the role buttons take no touches behind it.
    View* hit = tap(kStudentButton);
    EXPECT_TRUE(hit == nullptr || hit->isDescendantOf(visibleScreen()->view()) ||
                hit->isDescendantOf(stack->naviBar()));
    EXPECT_TRUE(LoginStore::isTeacher());
}

TEST_F(ChooseRulerBoardTest, AStoredStudentRoleIsOverwrittenByTheNextStart)
{
    LoginStore::setTeacher(false);
    start();
    EXPECT_TRUE(LoginStore::isTeacher());
    EXPECT_TRUE(teacherOnDisk());
}

TEST_F(ChooseRulerBoardTest, BackOnTheRoleScreenBothButtonsWork)
{
    BoardStack* stack = start();
    std::weak_ptr<ViewController> firstVerification = sharedFrom(stack->topViewController());
    // What a log-out does to the first-use stack.
    stack->popToFirst(false);
    ASSERT_EQ(visibleScreen()->className(), "ChooseRulerBoard");
    EXPECT_TRUE(stack->isNaviBarHidden());

    tap(kStudentButton);
    EXPECT_FALSE(LoginStore::isTeacher());
    EXPECT_FALSE(teacherOnDisk());
    EXPECT_EQ(screens(*stack), (std::vector<std::string>{"ChooseRulerBoard", "VerifyBoard"}));
    expectVerificationInFront(*stack);
    EXPECT_TRUE(firstVerification.expired());

    stack->popToFirst(false);
    EXPECT_TRUE(stack->isNaviBarHidden());
    tap(kTeacherButton);
    EXPECT_TRUE(LoginStore::isTeacher());
    EXPECT_TRUE(teacherOnDisk());
    EXPECT_EQ(screens(*stack), (std::vector<std::string>{"ChooseRulerBoard", "VerifyBoard"}));
    expectVerificationInFront(*stack);
}

}  // namespace
