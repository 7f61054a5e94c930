#pragma once

#include "platform/ui/PixelImage.h"
#include "platform/ui/View.h"

namespace platform {

// Shows a picture held as pixels (a picked or taken photo), filling the view with its middle
// and cutting what sticks out, so thumbnails of any shape line up.
class PixelImageView : public View {
public:
    using View::View;

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    const PixelImageRef& pixels() const { return pixels_; }
    void setPixels(PixelImageRef pixels);

    void draw(Painter& painter, Rect) override;

private:
    PixelImageRef pixels_;
};

}  // namespace platform
