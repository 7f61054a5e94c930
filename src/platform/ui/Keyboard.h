#pragma once

#include "platform/gfx/Geometry.h"

namespace platform {

struct Notice;

enum class KeyboardType { Default, ASCII, NumberPad, PhonePad, DecimalPad, Email, URL };
enum class ReturnKeyType { Default, Go, Next, Done, Send, Search, Join };

// The on-screen keyboard: it rises when a text input becomes the first responder and goes
// when none is left. Its will-show and will-hide notifications carry its end frame in screen
// coordinates ("frameEnd": x, y, width, height) and the animation's "duration".
class Keyboard {
public:
    static constexpr const char* kWillShowNotification = "keyboardWillShow";
    static constexpr const char* kWillHideNotification = "keyboardWillHide";
    static constexpr const char* kDidShowNotification = "keyboardDidShow";
    static constexpr const char* kDidHideNotification = "keyboardDidHide";
    static constexpr double kHeight = 216;
    static constexpr double kDuration = 0.25;

    static bool isShown();
    // The keyboard's frame on screen (below the screen while hidden).
    static Rect frame();
    static Rect endFrame(const Notice& notice);
    static double duration(const Notice& notice);

    // Text inputs call these as they gain and lose the first responder.
    static void inputDidBegin();
    static void inputDidEnd();
    static void reset();
};

}  // namespace platform
