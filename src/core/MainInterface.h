#pragma once

// The screens of the interface resource "Main", made by identifier. Registered once at
// start-up.
class MainInterface {
public:
    static void registerScreens();
};
