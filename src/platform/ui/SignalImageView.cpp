/*
 * Registers class info named SignalImageView, with ImageView as its base.
 */
#include "platform/ui/SignalImageView.h"

namespace platform {

const ClassInfo& SignalImageView::classInfo()
{
    static const ClassInfo info("SignalImageView", &ImageView::classInfo());
    return info;
}

}  // namespace platform
