#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What the header of an encoded picture says: its format and its size in pixels. Enough to
// lay a picture out and to refuse bytes that are not a picture (an error page, a truncated
// file), a picture over the pixel cap or a JPEG of more scans than the limit (see PixelLimits.h);
// the pixels themselves are the drawing layer's to decode.
struct ImageInfo {
    std::string format;   // "png", "jpeg", "gif", "bmp"
    int width = 0;
    int height = 0;
    bool interlaced = false;   // a PNG whose rows come in seven passes
};

std::optional<ImageInfo> probeImage(std::string_view bytes);

}  // namespace platform
