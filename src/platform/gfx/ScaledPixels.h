#pragma once

#include "platform/gfx/Painter.h"

typedef struct _cairo_surface cairo_surface_t;
struct SwsContext;

namespace platform {

// Pixels converted by libswscale to a device size, in a cairo surface (32 bits a pixel), kept
// until their owner marks them changed or they are wanted at another size. YUV 4:2:0 is read
// with the range and matrix the pixels carry.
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
    // How many times a scaler was set up for it: once for each new size or format.
    int scalerSetUps() const { return scalerSetUps_; }

private:
    SwsContext* scaler_ = nullptr;
    // What the scaler was set up for: libswscale keeps its own copy of the formats rewritten
    // (a padded 32-bit format as one with alpha), so its cached-context check never matches ours.
    struct ScalerKey {
        int width = 0, height = 0, format = -1, toWidth = 0, toHeight = 0;
        bool fullRange = false;
        YuvMatrix matrix = YuvMatrix::BT601;
        bool operator==(const ScalerKey&) const = default;
    };
    ScalerKey scalerKey_;
    int scalerSetUps_ = 0;
    // The surface's pixels, aligned and padded: libswscale's vector code writes whole blocks.
    uint8_t* pixels_ = nullptr;
    cairo_surface_t* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int conversions_ = 0;

    bool convert(const PixelBuffer& pixels);
    bool setUpScaler(const PixelBuffer& pixels);
    bool allocate(int width, int height);
    void release();
};

}  // namespace platform
