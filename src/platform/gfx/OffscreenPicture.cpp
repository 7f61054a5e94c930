/*
 * Keeps a picture's pixels in its own vector or over memory a keeper holds alive; fill writes
 * premultiplied words and pixelAt divides the alpha back out, so a straight colour goes in and
 * comes back out up to rounding.
 */
#include "platform/gfx/OffscreenPicture.h"

#include <algorithm>

namespace platform {

namespace {
uint32_t premultiplied(Color c)
{
    // Rounded scaling by alpha: a = 128 and v = 255 give (32640 + 127) / 255 = 128.
    auto channel = [&](uint8_t v) { return static_cast<uint32_t>((v * c.a + 127) / 255); };
    return uint32_t(c.a) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}
}  // namespace

OffscreenPicture::OffscreenPicture(int width, int height)
{
    if (width < 1 || height < 1) return;
    width_ = width;
    height_ = height;
    // own_ is never resized after this, so pixels_ stays valid for the picture's life.
    own_.assign(count(), 0);
    pixels_ = own_.data();
}

OffscreenPicture::OffscreenPicture(int width, int height, uint32_t* pixels, std::shared_ptr<void> keeper)
{
    if (width < 1 || height < 1 || !pixels) return;
    width_ = width;
    height_ = height;
    pixels_ = pixels;
    keeper_ = std::move(keeper);
}

void OffscreenPicture::clear() { std::fill(pixels_, pixels_ + count(), 0u); }

void OffscreenPicture::fill(Color color) { std::fill(pixels_, pixels_ + count(), premultiplied(color)); }

Color OffscreenPicture::pixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
    uint32_t word = pixels_[static_cast<size_t>(y) * width_ + x];
    uint32_t a = word >> 24;
    if (a == 0) return Color::clear();
    // Rounded division by alpha, capped at 255 for a channel larger than its alpha: 128 at alpha
    // 128 gives 32704 / 128 = 255.
    auto channel = [&](int shift) { return static_cast<uint8_t>(std::min<uint32_t>(255, (((word >> shift) & 0xFF) * 255 + a / 2) / a)); };
    return Color{channel(16), channel(8), channel(0), static_cast<uint8_t>(a)};
}

}  // namespace platform
