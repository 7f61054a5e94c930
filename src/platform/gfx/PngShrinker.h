#pragma once

#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

// Reads a PNG shrunk by a whole divisor as it decodes: each pixel of the result is the average
// of the divisor-by-divisor block it stands for, so a picture shown far smaller than its file
// costs the memory of what is shown, not of the file. Rows stream through one at a time; an
// interlaced file, whose rows come in seven passes, is decoded whole first and then shrunk.
// Only what the pixels need is read: text, profiles and other chunks are passed over unread.
class PngShrinker {
public:
    // A new surface (premultiplied ARGB32 when the file has transparency, RGB24 otherwise) that
    // the caller owns, of the size rounded up; null when the bytes do not read as a PNG or
    // declare more pixels than the cap (see PixelLimits.h).
    static cairo_surface_t* read(const std::string& bytes, int divisor);
    // The surface shrunk by the divisor, a new one in its format; null when it cannot be made.
    static cairo_surface_t* shrink(cairo_surface_t* surface, int divisor);
};

}  // namespace platform
