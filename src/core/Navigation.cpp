/*
 * Forwards navigation requests from any screen to the host the shell installs. Each call checks in
 * turn for a host, a root screen and that screen's stack, and does nothing when one is missing.
 * currentScreen picks the in-class screen or the main screen from the shared in-class flag, and
 * push goes through it.
 */
#include "core/Navigation.h"

#include "core/DataUtils.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/ViewController.h"

using namespace platform;

namespace {

// A screen that is not on a stack yields null, and a push to it does nothing.
BoardStack* stackOf(ViewController* root) { return root ? root->navigationController() : nullptr; }

void pushOn(ViewController* root, const std::shared_ptr<ViewController>& screen, bool animated)
{
    if (BoardStack* stack = stackOf(root)) stack->push(screen, animated);
}

}  // namespace

std::unique_ptr<Navigation::Host>& Navigation::host()
{
    // Heap-allocated and never freed, so the host outlives any static destructor that might still
    // navigate.
    static auto* installed = new std::unique_ptr<Host>();   // lives for the process
    return *installed;
}

// Replacing the host destroys the previous one.
void Navigation::setHost(std::unique_ptr<Host> host) { Navigation::host() = std::move(host); }

ViewController* Navigation::mainScreen() { return host() ? host()->mainScreen() : nullptr; }

ViewController* Navigation::classScreen() { return host() ? host()->classScreen() : nullptr; }

ViewController* Navigation::currentScreen()
{
    // The flag is read at every call, so the same push can land on a different stack after the
    // mode changes.
    return DataUtils::sharedInstance()->isListen() ? classScreen() : mainScreen();
}

BoardStack* Navigation::classStack() { return stackOf(classScreen()); }

void Navigation::pushOnMain(const std::shared_ptr<ViewController>& screen, bool animated)
{
    pushOn(mainScreen(), screen, animated);
}

void Navigation::pushInClass(const std::shared_ptr<ViewController>& screen, bool animated)
{
    pushOn(classScreen(), screen, animated);
}

void Navigation::push(const std::shared_ptr<ViewController>& screen, bool animated)
{
    pushOn(currentScreen(), screen, animated);
}

void Navigation::presentOverMain(const std::shared_ptr<ViewController>& screen, bool animated)
{
    if (ViewController* main = mainScreen()) main->present(screen, animated);
}

void Navigation::dismissOverMain(bool animated)
{
    if (ViewController* main = mainScreen()) main->dismiss(animated);
}

void Navigation::openMainScreen(BoardStack* stack)
{
    if (host()) host()->openMainScreen(stack);
}

void Navigation::leaveClass()
{
    if (host()) host()->leaveClass();
}

void Navigation::signedOut(BoardStack* stack)
{
    if (host()) host()->signedOut(stack);
}
