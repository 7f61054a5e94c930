#include "platform/render/ViewContent.h"

#include "platform/ui/ImageView.h"
#include "platform/gfx/Painter.h"

#include <algorithm>

namespace platform {

namespace {

// Where the picture goes in the bounds for the content mode.
Rect placeImage(ContentMode mode, Size picture, Size box)
{
    if (mode == ContentMode::ScaleToFill || picture.width <= 0 || picture.height <= 0)
        return {0, 0, box.width, box.height};
    if (mode == ContentMode::AspectFit || mode == ContentMode::AspectFill) {
        const double sx = box.width / picture.width, sy = box.height / picture.height;
        const double s = mode == ContentMode::AspectFit ? std::min(sx, sy) : std::max(sx, sy);
        picture = {picture.width * s, picture.height * s};
    }
    double x = (box.width - picture.width) / 2, y = (box.height - picture.height) / 2;
    if (mode == ContentMode::Top)
        y = 0;
    else if (mode == ContentMode::Bottom)
        y = box.height - picture.height;
    else if (mode == ContentMode::Left)
        x = 0;
    else if (mode == ContentMode::Right)
        x = box.width - picture.width;
    return {x, y, picture.width, picture.height};
}

}  // namespace

bool drawImageViewContent(View& view, Painter& painter)
{
    auto* imageView = dynamic_cast<ImageView*>(&view);
    if (!imageView)
        return false;
    const ImageRef image = imageView->currentImage();
    if (!image)
        return true;
    const Size box = view.bounds().size();
    // A picture the bundle lacks has no size to place: its placeholder covers the view, so the
    // gap shows.
    if (!image->exists() && image->size() == Size{}) {
        painter.drawImage(image->name(), {0, 0, box.width, box.height});
        return true;
    }
    // A stretchable picture fills the view whatever its mode; its caps keep their size.
    if (image->isStretchable())
        painter.drawStretchableImage(image->name(), image->capInsets(), {0, 0, box.width, box.height});
    else
        painter.drawImage(image->name(), placeImage(view.contentMode(), image->size(), box));
    return true;
}

}  // namespace platform
