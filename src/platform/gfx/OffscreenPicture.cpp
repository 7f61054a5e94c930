#include "platform/gfx/OffscreenPicture.h"

#include <algorithm>

namespace platform {

namespace {
uint32_t premultiplied(Color c)
{
    auto channel = [&](uint8_t v) { return static_cast<uint32_t>((v * c.a + 127) / 255); };
    return uint32_t(c.a) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}
}  // namespace

OffscreenPicture::OffscreenPicture(int width, int height)
{
    if (width < 1 || height < 1) return;
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * height, 0);
}

void OffscreenPicture::clear() { std::fill(pixels_.begin(), pixels_.end(), 0u); }

void OffscreenPicture::fill(Color color) { std::fill(pixels_.begin(), pixels_.end(), premultiplied(color)); }

Color OffscreenPicture::pixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
    uint32_t word = pixels_[static_cast<size_t>(y) * width_ + x];
    uint32_t a = word >> 24;
    if (a == 0) return Color::clear();
    auto channel = [&](int shift) { return static_cast<uint8_t>(std::min<uint32_t>(255, (((word >> shift) & 0xFF) * 255 + a / 2) / a)); };
    return Color{channel(16), channel(8), channel(0), static_cast<uint8_t>(a)};
}

}  // namespace platform
