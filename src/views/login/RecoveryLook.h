#pragma once

#include "platform/gfx/Geometry.h"

#include <memory>
#include <string>

namespace platform {
class TextField;
}

class BaseButton;

// The look the password recovery screens share.
class RecoveryLook {
public:
    // The light grey behind every step.
    static platform::Color background();
    // An input on a background image: text centred vertically in the system font 15, a clear
    // button while editing and, when inset > 0, a blank left view so the text starts that far in.
    static void styleInput(platform::TextField& field, const std::string& backgroundImage, double inset);
    // The wide "btn1" button with a white title in the system font 24; no frame yet.
    static std::shared_ptr<BaseButton> wideButton(const std::string& title);
};
