#pragma once

// The screens of the interface resource "Main", made by identifier, and the views it builds
// by name. Registered once at start-up.
class MainInterface {
public:
    static void registerScreens();
};
