/*
 * Keeps the pixels only for a positive size with exactly three bytes per pixel; otherwise the
 * image keeps its defaults.
 */
#include "platform/ui/PixelImage.h"

namespace platform {

PixelImage::PixelImage(int width, int height, std::vector<uint8_t> rgb)
{
    if (width <= 0 || height <= 0) return;
    if (rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3) return;
    width_ = width;
    height_ = height;
    rgb_ = std::move(rgb);
}

}  // namespace platform
