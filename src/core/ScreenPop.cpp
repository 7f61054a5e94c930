/*
 * Pops a screen only when it is the top of its own stack.
 */
#include "core/ScreenPop.h"

#include "platform/ui/BoardStack.h"

void ScreenPop::popIfOnTop(platform::ViewController& screen, bool animated)
{
    platform::BoardStack* stack = screen.navigationController();
    if (stack && stack->topViewController() == &screen) stack->pop(animated);
}
