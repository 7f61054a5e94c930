#pragma once

#include "platform/ui/Painter.h"

typedef struct _cairo_surface cairo_surface_t;
struct SwsContext;

namespace platform {

// Pixels converted by libswscale to a device size, in a cairo surface (32 bits a pixel), kept
// until their owner marks them changed or they are wanted at another size. YUV 4:2:0 is read
// with the video range of BT.601, as the painter's own conversion reads it.
class ScaledPixels : public PixelCache {
public:
    ScaledPixels() = default;
    ~ScaledPixels() override;
    ScaledPixels(const ScaledPixels&) = delete;
    ScaledPixels& operator=(const ScaledPixels&) = delete;

    // The surface at that size, converted again only when needed; null when the pixels are
    // incomplete or the conversion cannot be set up.
    cairo_surface_t* update(const PixelBuffer& pixels, int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // How many times pixels were converted into this cache.
    int conversions() const { return conversions_; }

private:
    SwsContext* scaler_ = nullptr;
    // The surface's pixels, aligned and padded: libswscale's vector code writes whole blocks.
    uint8_t* pixels_ = nullptr;
    cairo_surface_t* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int conversions_ = 0;

    bool convert(const PixelBuffer& pixels);
    bool allocate(int width, int height);
    void release();
};

}  // namespace platform
