/*
 * Builds the centre's back button from the "navi_back" picture and sets it as the screen's left
 * bar item. The touch handler reaches the screen only through a weak reference.
 */
#include "campus/NaviBackButton.h"

#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ViewController.h"

using namespace platform;

void NaviBackButton::install(ViewController& screen, Picture picture)
{
    ImageRef image = Image::named("navi_back");
    // Without the picture the button has zero size.
    Size size = image ? image->size() : Size{};
    auto button = make<Button>(Rect{0, 0, size.width, size.height});
    if (picture == Picture::Image) {
        button->setImage(image);
        button->setContentHorizontalAlignment(HorizontalAlignment::Left);
    } else {
        button->setBackgroundImage(image);
    }
    WeakRef<ViewController> weak(&screen);
    // A touch after the screen is gone, or while it has no stack, does nothing.
    button->addAction(TouchUpInside, [weak](Control&) {
        if (ViewController* shown = weak.get())
            if (BoardStack* stack = shown->navigationController()) stack->pop(true);
    });
    screen.navigationItem().setLeftButton(BarButton::custom(button));
}
