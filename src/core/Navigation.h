#pragma once

#include <memory>

namespace platform {
class BoardStack;
class ViewController;
}  // namespace platform

// Where a screen opens what lies beyond its own stack: on the main screen's stack, on the
// in-class screen's, or on whichever of the two the in-class flag picks. The shell, which owns
// both root screens, installs its host at start-up; without one nothing opens.
class Navigation {
public:
    // What the shell answers: its two root screens (made on first use) and its changes of mode.
    class Host {
    public:
        virtual ~Host() = default;
        virtual platform::ViewController* mainScreen() = 0;
        virtual platform::ViewController* classScreen() = 0;
        // After signing in: the main screen pushed on the stack (when there is one), its
        // check-in times asked, the message poller started.
        virtual void openMainScreen(platform::BoardStack* stack) = 0;
        // Back from class: the main screen in the window again, the flag, the link, the cast.
        virtual void leaveClass() = 0;
        // After signing out on this stack: the role choice in front, the signed-in screens'
        // poll and timers stopped.
        virtual void signedOut(platform::BoardStack* stack) = 0;
    };

    static void setHost(std::unique_ptr<Host> host);

    static platform::ViewController* mainScreen();
    static platform::ViewController* classScreen();
    // The in-class screen while in class, else the main screen.
    static platform::ViewController* currentScreen();
    // The stack of the in-class screen, when it is on one.
    static platform::BoardStack* classStack();

    static void pushOnMain(const std::shared_ptr<platform::ViewController>& screen, bool animated);
    static void pushInClass(const std::shared_ptr<platform::ViewController>& screen, bool animated);
    // On the in-class stack while in class, else on the main stack.
    static void push(const std::shared_ptr<platform::ViewController>& screen, bool animated);
    // Over the main screen, and taking down what the main screen presents.
    static void presentOverMain(const std::shared_ptr<platform::ViewController>& screen, bool animated);
    static void dismissOverMain(bool animated);

    static void openMainScreen(platform::BoardStack* stack);
    static void leaveClass();
    static void signedOut(platform::BoardStack* stack);

private:
    static std::unique_ptr<Host>& host();
};
