#pragma once

namespace platform {
class ViewController;
}

// Closing a screen from a reply. A second reply reaching a screen already on its way out must
// not pop the screen that is now on top, so only a screen still on top is popped.
class ScreenPop {
public:
    static void popIfOnTop(platform::ViewController& screen, bool animated = true);
};
