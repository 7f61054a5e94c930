/*
 * Builds colours from channel values: rgb clamps each integer channel to 0..255 and scales alpha
 * 0..1 to 0..255; hex unpacks 0xRRGGBB as opaque.
 */
#include "platform/gfx/Geometry.h"

#include <algorithm>
#include <cmath>

namespace platform {

Color Color::rgb(int r, int g, int b, double alpha)
{
    auto clamp = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    // Alpha 0.5 gives lround(127.5) = 128.
    return {clamp(r), clamp(g), clamp(b), static_cast<uint8_t>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255))};
}

Color Color::hex(uint32_t rrggbb)
{
    return {static_cast<uint8_t>((rrggbb >> 16) & 0xFF), static_cast<uint8_t>((rrggbb >> 8) & 0xFF),
            static_cast<uint8_t>(rrggbb & 0xFF), 255};
}

}  // namespace platform
