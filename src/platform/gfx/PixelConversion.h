#pragma once

#include "platform/gfx/Painter.h"

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

// A cairo surface (opaque, 32 bits a pixel) holding the caller's pixels, RGB24 copied and
// YUV 4:2:0 turned to RGB with BT.601 in the range the pixels carry. Null when the buffer is incomplete.
// The caller destroys it.
cairo_surface_t* surfaceFromPixels(const PixelBuffer& pixels);

// True when the buffer has every plane its format needs, with strides long enough for a row.
bool pixelsComplete(const PixelBuffer& pixels);

}  // namespace platform
