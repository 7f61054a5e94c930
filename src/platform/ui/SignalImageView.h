#pragma once

#include "platform/ui/ImageView.h"

namespace platform {

// An image view that can report taps as a signal (setTapSignal makes it take touches).
class SignalImageView : public ImageView {
public:
    using ImageView::ImageView;
    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }
};

}  // namespace platform
