#include "platform/render/ViewContent.h"

namespace platform {

void drawViewContent(View& view, Painter& painter)
{
    // Most derived first: the first drawer that knows the view's class draws it.
    static constexpr bool (*drawers[])(View&, Painter&) = {
        drawTextFieldContent,
        drawLabelContent,
        drawImageViewContent,
        drawTableViewCellContent,
        drawSwitchContent,
        drawSliderContent,
        drawPageControlContent,
        drawActivityIndicatorContent,
        drawSegmentedControlContent,
        drawPickerViewContent,
    };
    for (auto draw : drawers)
        if (draw(view, painter))
            return;
}

}  // namespace platform
