#pragma once

#include <string>

namespace platform {

class PixelImage;

// Turns pictures held as pixels into the bytes that are sent or stored.
class ImageCodec {
public:
    // Baseline JPEG at a quality from 1 to 100 (values outside are brought into range); empty
    // for an empty picture or when the encoder fails.
    static std::string encodeJpeg(const PixelImage& image, int quality);
    // PNG of 8-bit RGB; empty for an empty picture or when the encoder fails.
    static std::string encodePng(const PixelImage& image);
};

}  // namespace platform
