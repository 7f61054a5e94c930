/*
 * Registers the class info of both annotation views, with the pin's parent entry pointing at
 * MapAnnotationView's.
 */
#include "platform/ui/MapAnnotationView.h"

namespace platform {

const ClassInfo& MapAnnotationView::classInfo()
{
    static const ClassInfo info("MapAnnotationView", &View::classInfo());
    return info;
}

const ClassInfo& PinAnnotationView::classInfo()
{
    static const ClassInfo info("PinAnnotationView", &MapAnnotationView::classInfo());
    return info;
}

}  // namespace platform
