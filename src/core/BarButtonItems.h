#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/NavigationItem.h"

#include <memory>
#include <string>

// Navigation-bar buttons made of two bundle pictures, sized to the picture.
class BarButtonItems {
public:
    // A custom button with the normal and highlighted pictures that calls the target's action
    // on a touch released inside (while the target lives); a picture that is not found leaves
    // the button zero-sized.
    template <class T>
    static platform::BarButton itemWithTarget(T* target, void (T::*action)(), const std::string& image,
                                              const std::string& highImage)
    {
        auto button = imageButton(image, highImage);
        button->addTarget(target, action, platform::TouchUpInside);
        return platform::BarButton::custom(button);
    }

    static std::shared_ptr<platform::Button> imageButton(const std::string& image, const std::string& highImage);
};
