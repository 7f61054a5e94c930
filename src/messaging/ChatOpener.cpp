/*
 * Pushes a screen, animated, onto the in-class board's stack when DataUtils reports listen mode,
 * else onto the main board's stack.
 */
#include "messaging/ChatOpener.h"

#include "core/DataUtils.h"
#include "core/MainBoard.h"
#include "inclass/ListenMainBoard.h"
#include "platform/ui/BoardStack.h"

using namespace platform;

void ChatOpener::push(const std::shared_ptr<ViewController>& screen)
{
    BoardStack* stack = DataUtils::sharedInstance()->isListen() ? ListenMainBoard::sharedInstance()->stack()
                                                                : MainBoard::sharedInstance()->stack();
    // With no stack the screen is dropped without a word.
    if (stack) stack->push(screen, true);
}
