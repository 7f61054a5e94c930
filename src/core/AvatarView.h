#pragma once

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/ui/SignalImageView.h"

#include <memory>

// The factory of the round pictures of users and accounts.
class AvatarView : public platform::SignalImageView {
public:
    using SignalImageView::SignalImageView;
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr double kBorderWidth = 1.0;

    // A plain SignalImageView (not an AvatarView) with the frame and image stretched to fill
    // it, a 1-point border in the colour, clipped to a corner radius of half the frame's width.
    static std::shared_ptr<platform::SignalImageView> initFrame(platform::Rect frame, const platform::ImageRef& image,
                                                                platform::Color borderColor);
};
