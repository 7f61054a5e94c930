/*
 * Keeps one cairo RGB24 surface over a buffer from av_mallocz and fills it with libswscale. update
 * reuses the surface while the pixels are unchanged and the size holds, and it reallocates only
 * when the size moves. convert rebuilds the scaler only when the ScalerKey differs. release
 * destroys the surface before freeing its buffer, since the surface is created over that memory
 * without owning it.
 */
#include "platform/gfx/ScaledPixels.h"

#include "platform/gfx/PixelConversion.h"

#include <cairo.h>

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace platform {

namespace {
constexpr int kAlign = 64;
}

ScaledPixels::~ScaledPixels()
{
    sws_freeContext(scaler_);
    release();
}

void ScaledPixels::release()
{
    if (surface_)
        cairo_surface_destroy(surface_);
    surface_ = nullptr;
    av_freep(&pixels_);
    width_ = height_ = 0;
}

bool ScaledPixels::allocate(int width, int height)
{
    release();
    // The cairo stride is rounded up to a multiple of kAlign. For example, a width of 100 gives
    // 400 bytes, which becomes 448.
    const int stride = (cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width) + kAlign - 1) / kAlign * kAlign;
    // A spare row past the end takes what the vector code writes beyond the last pixel.
    pixels_ = static_cast<uint8_t*>(av_mallocz(static_cast<size_t>(stride) * (static_cast<size_t>(height) + 1)));
    if (!pixels_)
        return false;
    surface_ = cairo_image_surface_create_for_data(pixels_, CAIRO_FORMAT_RGB24, width, height, stride);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        release();
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

cairo_surface_t* ScaledPixels::update(const PixelBuffer& pixels, int width, int height)
{
    if (width <= 0 || height <= 0 || !pixelsComplete(pixels))
        return nullptr;
    // The same size with no change returns the cached surface without converting.
    if (!changed_ && surface_ && width == width_ && height == height_)
        return surface_;
    // A change at the same size converts in place into the existing surface.
    if ((!surface_ || width != width_ || height != height_) && !allocate(width, height))
        return nullptr;
    if (!convert(pixels))
        return nullptr;
    // changed_ is cleared only after a successful conversion, so a failed one is tried again on
    // the next call.
    changed_ = false;
    ++conversions_;
    return surface_;
}

bool ScaledPixels::setUpScaler(const PixelBuffer& pixels)
{
    const AVPixelFormat from = pixels.format == PixelFormat::YUV420P ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_RGB24;
    const ScalerKey key{pixels.width, pixels.height, from, width_, height_, pixels.fullRange, pixels.matrix};
    // The key covers the input size, format, range and matrix and the output size, so any of them
    // changing rebuilds the scaler.
    if (scaler_ && key == scalerKey_)
        return true;
    sws_freeContext(scaler_);
    // Cairo's RGB24 is a native-endian 32-bit word with the top byte unused.
    scaler_ = sws_getContext(pixels.width, pixels.height, from, width_, height_, AV_PIX_FMT_0RGB32, SWS_BILINEAR,
                             nullptr, nullptr, nullptr);
    if (scaler_ && pixels.format == PixelFormat::YUV420P) {
        const int matrix = pixels.matrix == YuvMatrix::BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
        const int* coefficients = sws_getCoefficients(matrix);
        // The source range follows the pixels, and the output is full-range RGB. A brightness of 0
        // and a contrast and saturation of 1<<16, which is 1.0 in 16.16 fixed point, leave the
        // colours unadjusted.
        sws_setColorspaceDetails(scaler_, coefficients, pixels.fullRange ? 1 : 0, sws_getCoefficients(SWS_CS_DEFAULT),
                                 1, 0, 1 << 16, 1 << 16);
    }
    // On failure the key is reset, so the next call tries to set up a scaler again.
    scalerKey_ = scaler_ ? key : ScalerKey{};
    if (scaler_)
        ++scalerSetUps_;
    return scaler_ != nullptr;
}

bool ScaledPixels::convert(const PixelBuffer& pixels)
{
    if (!setUpScaler(pixels))
        return false;
    // cairo requires a flush before its data is written directly, and mark_dirty afterwards.
    cairo_surface_flush(surface_);
    uint8_t* out[4] = {cairo_image_surface_get_data(surface_), nullptr, nullptr, nullptr};
    int outStrides[4] = {cairo_image_surface_get_stride(surface_), 0, 0, 0};
    const int planes = pixels.format == PixelFormat::YUV420P ? 3 : 1;
    const uint8_t* in[4] = {};
    int inStrides[4] = {};
    for (int plane = 0; plane < planes; ++plane) {
        in[plane] = pixels.planes[plane];
        inStrides[plane] = pixels.strides[plane];
    }
    // The conversion counts as done only when libswscale reports every output row written.
    const bool done = sws_scale(scaler_, in, inStrides, 0, pixels.height, out, outStrides) == height_;
    cairo_surface_mark_dirty(surface_);
    return done;
}

}  // namespace platform
