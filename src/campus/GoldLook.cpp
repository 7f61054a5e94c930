/*
 * Builds the labels and buttons that the personal centre and the ranking screens share, so they
 * keep the same fonts and line style.
 */
#include "campus/GoldLook.h"

#include "core/BaseLabel.h"
#include "platform/ui/Button.h"
#include "platform/ui/SignalLabel.h"

using namespace platform;

namespace GoldLook {

std::shared_ptr<SignalLabel> label(Rect frame, const std::string& text, double fontSize, Color color,
                                   TextAlignment alignment)
{
    auto out = BaseLabel::initLabel(text, Font::system(fontSize), color, alignment);
    // A single line only: longer text does not wrap onto a second line.
    out->setNumberOfLines(1);
    out->setFrame(frame);
    return out;
}

std::shared_ptr<Button> button(Rect frame, const std::string& title, const std::string& picture, Color titleColor)
{
    auto out = make<Button>(frame);
    // An empty picture name leaves the button without a background image.
    if (!picture.empty()) out->setBackgroundImageNamed(picture);
    out->setTitle(title);
    out->setTitleColor(titleColor);
    out->setTitleFont(Font::system(14));
    return out;
}

}  // namespace GoldLook
