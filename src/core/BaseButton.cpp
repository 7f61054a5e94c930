/*
 * Builds BaseButtons through the platform's make, in one of two ways: background images with a
 * styled title, or foreground images only. classInfo chains BaseButton's class record to
 * SignalButton's.
 */
#include "core/BaseButton.h"

using platform::ImageRef;

const platform::ClassInfo& BaseButton::classInfo()
{
    // The function-local static builds the record once, on the first call, and every later call
    // returns that same record.
    static const platform::ClassInfo info("BaseButton", &SignalButton::classInfo());
    return info;
}

std::shared_ptr<BaseButton> BaseButton::initBaseBtn(const ImageRef& normal, const ImageRef& highlight,
                                                    const std::string& text, platform::Color textColor,
                                                    const platform::Font& font)
{
    auto button = platform::make<BaseButton>();
    button->setBackgroundImage(normal, platform::StateNormal);
    // Only the normal state always gets its image; the highlighted one is set only when highlight
    // is non-null.
    if (highlight) button->setBackgroundImage(highlight, platform::StateHighlighted);
    button->setTitle(text, platform::StateNormal);
    button->setTitleColor(textColor, platform::StateNormal);
    button->setTitleFont(font);
    return button;
}

std::shared_ptr<BaseButton> BaseButton::initBaseBtn(const ImageRef& normal, const ImageRef& highlight)
{
    auto button = platform::make<BaseButton>();
    button->setImage(normal, platform::StateNormal);
    if (highlight) button->setImage(highlight, platform::StateHighlighted);
    return button;
}
