#pragma once

#include "platform/ui/ScrollView.h"

#include <string>

namespace platform {

// A scroll view that also reports as signals: DID_SCROLL, WILL_BEGIN_DRAGGING,
// DID_END_DRAGGING and DID_END_DECELERATING (taps go through setTapSignal like any view's).
class SignalScrollView : public ScrollView {
public:
    using ScrollView::ScrollView;
    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    static std::string DID_SCROLL();
    static std::string WILL_BEGIN_DRAGGING();
    static std::string DID_END_DRAGGING();
    static std::string DID_END_DECELERATING();

protected:
    void didScroll() override;
    void willBeginDragging() override;
    void didEndDragging(bool willDecelerate) override;
    void didEndDecelerating() override;
};

}  // namespace platform
