/*
 * Configures a stretched, bordered image view clipped to a rounded outline.
 */
#include "core/AvatarView.h"

using platform::SignalImageView;

const platform::ClassInfo& AvatarView::classInfo()
{
    static const platform::ClassInfo info("AvatarView", &SignalImageView::classInfo());
    return info;
}

std::shared_ptr<SignalImageView> AvatarView::initFrame(platform::Rect frame, const platform::ImageRef& image,
                                                       platform::Color borderColor)
{
    auto view = platform::make<SignalImageView>(frame);
    view->setImage(image);
    view->setContentMode(platform::ContentMode::ScaleToFill);
    view->setBorderWidth(kBorderWidth);
    view->setBorderColor(borderColor);
    view->setClipsToBounds(true);
    // Half the width makes a circle only for a square frame: 40 by 40 gives radius 20, while a
    // wider frame gives a pill shape.
    view->setCornerRadius(frame.width / 2);
    return view;
}
