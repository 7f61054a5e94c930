/*
 * Accepts RGB24 pixels only when their byte count matches the size, and resamples them by
 * averaging boxes. For each new pixel, span picks the old rows and columns that the pixel covers,
 * and scaled averages their channels with rounding.
 */
#include "platform/gfx/PixelImage.h"

#include <algorithm>

namespace platform {

PixelImage::PixelImage(int width, int height, std::vector<uint8_t> rgb)
{
    // A bad size or byte count leaves the zero defaults, so the picture reads as empty instead of
    // failing.
    if (width <= 0 || height <= 0) return;
    if (rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3) return;
    width_ = width;
    height_ = height;
    rgb_ = std::move(rgb);
}

namespace {

// The old pixels [first, last) that new pixel `index` of `count` covers along a side of `size`.
std::pair<int, int> span(int index, int count, int size)
{
    const double step = static_cast<double>(size) / count;
    // The start is floored and the end rounded up. For example, shrinking 10 to 4 gives a step of
    // 2.5, and index 1 covers [2,5). Growing 2 to 5 gives a step of 0.4, and index 0 covers [0,1).
    int first = std::min(size - 1, static_cast<int>(index * step));
    int last = std::clamp(static_cast<int>((index + 1) * step + 0.999999), first + 1, size);
    return {first, last};
}

}  // namespace

std::shared_ptr<const PixelImage> PixelImage::scaled(int width, int height) const
{
    if (width <= 0 || height <= 0 || isEmpty())
        return std::make_shared<PixelImage>(0, 0, std::vector<uint8_t>());
    std::vector<uint8_t> out(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    uint8_t* to = out.data();
    for (int y = 0; y < height; ++y) {
        auto [top, bottom] = span(y, height, height_);
        for (int x = 0; x < width; ++x) {
            auto [left, right] = span(x, width, width_);
            unsigned long sum[3] = {0, 0, 0};
            for (int sy = top; sy < bottom; ++sy) {
                const uint8_t* from = rgb_.data() + (static_cast<size_t>(sy) * width_ + left) * 3;
                for (int sx = left; sx < right; ++sx, from += 3)
                    for (int c = 0; c < 3; ++c) sum[c] += from[c];
            }
            // The clamp in span makes each span at least one pixel wide, so n is never zero.
            // Adding n/2 rounds the average to the nearest value.
            const unsigned long n = static_cast<unsigned long>(bottom - top) * static_cast<unsigned long>(right - left);
            for (int c = 0; c < 3; ++c) *to++ = static_cast<uint8_t>((sum[c] + n / 2) / n);
        }
    }
    return std::make_shared<PixelImage>(width, height, std::move(out));
}

}  // namespace platform
