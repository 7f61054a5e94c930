#pragma once

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/ui/SignalButton.h"

#include <memory>
#include <string>

// The button factories of the forms and lists. A null highlighted image leaves the
// highlighted state without an image of its own.
class BaseButton : public platform::SignalButton {
public:
    using SignalButton::SignalButton;
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    // Background images for the normal and highlighted states, and a title in its colour and
    // font; no frame yet.
    static std::shared_ptr<BaseButton> initBaseBtn(const platform::ImageRef& normal, const platform::ImageRef& highlight,
                                                   const std::string& text, platform::Color textColor,
                                                   const platform::Font& font);
    // Foreground images for the normal and highlighted states; no title, no frame yet.
    static std::shared_ptr<BaseButton> initBaseBtn(const platform::ImageRef& normal, const platform::ImageRef& highlight);
};
