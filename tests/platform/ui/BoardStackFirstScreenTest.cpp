#include "UiTestSupport.h"

#include "platform/ui/BoardStack.h"
#include "platform/ui/ScreenBoard.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/View.h"

using namespace platform;

namespace {

// A first screen that moves on as soon as its views are made.
class PassOnBoard : public ScreenBoard {
public:
    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    void handleUISignal_ScreenBoard(UISignal& signal)
    {
        if (signal.is(CREATE_VIEWS())) stack()->push(next, false);
    }

    std::shared_ptr<ScreenBoard> next = make<ScreenBoard>();
};

const ClassInfo& PassOnBoard::classInfo()
{
    static const ClassInfo info("PassOnBoard", &ScreenBoard::classInfo(),
                                {handler("ScreenBoard", &PassOnBoard::handleUISignal_ScreenBoard)});
    return info;
}

using BoardStackFirstScreenTest = UiTest;

TEST_F(BoardStackFirstScreenTest, AScreenPushedWhileTheFirstIsMadeIsTheOneShown)
{
    auto first = make<PassOnBoard>();
    auto stack = make<BoardStack>("root", first);
    window->setRootViewController(stack);
    Window::layoutAll();
    ASSERT_EQ(stack->topViewController(), first->next.get());
    EXPECT_EQ(first->next->view()->superview(), stack->view());
    EXPECT_EQ(first->next->appearance(), ViewController::Appearance::Appeared);
    // The first screen lies off the window, as any screen below the top does.
    EXPECT_EQ(first->view()->superview(), nullptr);
    EXPECT_EQ(first->appearance(), ViewController::Appearance::Disappeared);
}

}  // namespace
