#pragma once

#include "core/Navigation.h"

// The shell's answers to where screens open: the main screen and the in-class screen, each
// made on first use, signing in onto the main screen and leaving class back to it.
class ShellNavigation : public Navigation::Host {
public:
    // Makes this the host of Navigation.
    static void install();

    platform::ViewController* mainScreen() override;
    platform::ViewController* classScreen() override;
    void openMainScreen(platform::BoardStack* stack) override;
    void leaveClass() override;
    void signedOut(platform::BoardStack* stack) override;
};
