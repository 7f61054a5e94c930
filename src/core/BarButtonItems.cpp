/*
 * Builds the picture button behind the bar items.
 */
#include "core/BarButtonItems.h"

#include "platform/gfx/Image.h"

std::shared_ptr<platform::Button> BarButtonItems::imageButton(const std::string& image, const std::string& highImage)
{
    auto button = platform::make<platform::Button>(platform::ButtonType::Custom);
    button->setImageNamed(image, platform::StateNormal);
    button->setImageNamed(highImage, platform::StateHighlighted);
    auto current = button->currentImage();
    platform::Rect frame = button->frame();
    // Keeps the origin and takes the size of the current picture; with no picture the button is 0
    // by 0.
    button->setFrame({frame.x, frame.y, current ? current->size().width : 0, current ? current->size().height : 0});
    return button;
}
