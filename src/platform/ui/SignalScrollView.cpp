/*
 * Turns the scroll view's subclass hooks into signals: each hook sends one named signal through
 * sendUISignal, and did-end-dragging carries its willDecelerate flag as the object. The names come
 * from signalName with this class's name, so handlers can match on them.
 */
#include "platform/ui/SignalScrollView.h"

#include "platform/ui/UISignal.h"

namespace platform {

const ClassInfo& SignalScrollView::classInfo()
{
    static const ClassInfo info("SignalScrollView", &ScrollView::classInfo());
    return info;
}

std::string SignalScrollView::DID_SCROLL() { return signalName("SignalScrollView", "DID_SCROLL"); }
std::string SignalScrollView::WILL_BEGIN_DRAGGING() { return signalName("SignalScrollView", "WILL_BEGIN_DRAGGING"); }
std::string SignalScrollView::DID_END_DRAGGING() { return signalName("SignalScrollView", "DID_END_DRAGGING"); }
std::string SignalScrollView::DID_END_DECELERATING() { return signalName("SignalScrollView", "DID_END_DECELERATING"); }

void SignalScrollView::didScroll() { sendUISignal(DID_SCROLL()); }
void SignalScrollView::willBeginDragging() { sendUISignal(WILL_BEGIN_DRAGGING()); }
// Handlers get true when the content keeps moving after the drag ends.
void SignalScrollView::didEndDragging(bool willDecelerate) { sendUISignal(DID_END_DRAGGING(), willDecelerate); }
void SignalScrollView::didEndDecelerating() { sendUISignal(DID_END_DECELERATING()); }

}  // namespace platform
