#pragma once

namespace platform {
class ViewController;
}

// The back button of the plain screens of the personal centre: the bundle picture "navi_back"
// on a button of the picture's size, as the navigation bar's left item; a touch pops the
// screen's stack, animated.
class NaviBackButton {
public:
    // The centre shows the picture as the button's image, drawn from the left edge; the
    // ranking and the gold rules as its background.
    enum class Picture { Image, Background };

    static void install(platform::ViewController& screen, Picture picture);
};
