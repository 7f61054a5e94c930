/*
 * Converts caller-owned RGB24 or YUV420P pixels into a new cairo image surface that the caller
 * must destroy; pixelsComplete gates the conversion by checking the size, planes and strides, and
 * every pixel is written as an opaque xRGB word.
 */
#include "platform/gfx/PixelConversion.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

uint32_t packed(int r, int g, int b)
{
    // Clamping keeps YUV results that overshoot 0 to 255 from spilling into the neighbouring
    // channels.
    auto channel = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return 0xFF000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
}

// BT.601 in fixed point (x256), limited or full range.
uint32_t fromYuv(int y, int u, int v, bool fullRange)
{
    const int d = u - 128, e = v - 128;
    if (fullRange) {
        const int c = y * 256;
        return packed((c + 359 * e + 128) >> 8, (c - 88 * d - 183 * e + 128) >> 8, (c + 454 * d + 128) >> 8);
    }
    // Limited range: luma 16 with neutral chroma gives 0, black; luma 235 gives (219 × 298 + 128)
    // >> 8 = 255, white.
    const int c = (y - 16) * 298;
    return packed((c + 409 * e + 128) >> 8, (c - 100 * d - 208 * e + 128) >> 8, (c + 516 * d + 128) >> 8);
}

}  // namespace

bool pixelsComplete(const PixelBuffer& pixels)
{
    if (pixels.width <= 0 || pixels.height <= 0)
        return false;
    if (pixels.format == PixelFormat::RGB24)
        return pixels.planes[0] && pixels.strides[0] >= pixels.width * 3;
    // Chroma planes hold half the width rounded up: a width of 5 needs 3 bytes a row.
    const int half = (pixels.width + 1) / 2;
    return pixels.planes[0] && pixels.planes[1] && pixels.planes[2] && pixels.strides[0] >= pixels.width &&
           pixels.strides[1] >= half && pixels.strides[2] >= half;
}

cairo_surface_t* surfaceFromPixels(const PixelBuffer& pixels)
{
    if (!pixelsComplete(pixels))
        return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels.width, pixels.height);
    // A failed create still returns an error surface, which must be destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Flush before writing the data directly and mark it dirty afterwards, so cairo sees the new
    // pixels.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < pixels.height; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        if (pixels.format == PixelFormat::RGB24) {
            const uint8_t* in = pixels.planes[0] + static_cast<size_t>(y) * pixels.strides[0];
            for (int x = 0; x < pixels.width; ++x)
                out[x] = packed(in[3 * x], in[3 * x + 1], in[3 * x + 2]);
        } else {
            const uint8_t* luma = pixels.planes[0] + static_cast<size_t>(y) * pixels.strides[0];
            // Each chroma row and column serves two luma rows and columns.
            const uint8_t* u = pixels.planes[1] + static_cast<size_t>(y / 2) * pixels.strides[1];
            const uint8_t* v = pixels.planes[2] + static_cast<size_t>(y / 2) * pixels.strides[2];
            for (int x = 0; x < pixels.width; ++x)
                out[x] = fromYuv(luma[x], u[x / 2], v[x / 2], pixels.fullRange);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

}  // namespace platform
