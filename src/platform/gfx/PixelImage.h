#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// A picture held as its pixels (one the user picked or took), as opposed to Image, which only
// names a picture for the views. Rows of RGB24 pixels from the top, without padding.
class PixelImage {
public:
    // Pixels of the wrong count make an empty picture.
    PixelImage(int width, int height, std::vector<uint8_t> rgb);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& rgb() const { return rgb_; }
    bool isEmpty() const { return width_ == 0 || height_ == 0; }
    // The picture resampled to the size: each new pixel averages the old pixels its area
    // covers (at least the nearest one, when growing). Empty for a size below one pixel.
    std::shared_ptr<const PixelImage> scaled(int width, int height) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> rgb_;
};

using PixelImageRef = std::shared_ptr<const PixelImage>;

}  // namespace platform
