/*
 * A picture-only SignalButton that draws its picture centred at its own size.
 */
#include "campus/chooseBtn.h"

#include "platform/ui/ImageView.h"

using namespace platform;

chooseBtn::chooseBtn(Rect frame) : SignalButton(frame) { imageView()->setContentMode(ContentMode::Center); }

const ClassInfo& chooseBtn::classInfo()
{
    static const ClassInfo info("chooseBtn", &SignalButton::classInfo());
    return info;
}

// The picture's rect is the whole content area from 0,0, so centring uses the full button.
Rect chooseBtn::imageRectForContentRect(Rect content) const { return {0, 0, content.width, content.height}; }
