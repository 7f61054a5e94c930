#pragma once

#include "platform/gfx/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// Pixels drawn once and drawn back many times (the finished strokes of a canvas, a rendered PDF
// page): 32-bit premultiplied ARGB words in the machine's byte order, the renderer's own form,
// so drawing them back needs no conversion. Rows of stride() bytes from the top. A painter
// draws into it through Painter::painterInto; Painter::drawPicture draws it back.
class OffscreenPicture {
public:
    // Fully transparent; a size below one gives an empty picture.
    OffscreenPicture(int width, int height);
    // Over memory from elsewhere (width x height words at `pixels`), which `keeper` keeps alive
    // as long as the picture lives.
    OffscreenPicture(int width, int height, uint32_t* pixels, std::shared_ptr<void> keeper);
    // Shared (OffscreenPictureRef), never copied or moved: the pixels may lie outside it.
    OffscreenPicture(const OffscreenPicture&) = delete;
    OffscreenPicture& operator=(const OffscreenPicture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return width_ * 4; }
    bool isEmpty() const { return width_ == 0 || height_ == 0; }
    uint8_t* data() { return reinterpret_cast<uint8_t*>(pixels_); }
    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(pixels_); }
    // A copy of the pixels, row after row.
    std::vector<uint32_t> words() const { return std::vector<uint32_t>(pixels_, pixels_ + count()); }

    void clear();
    void fill(Color color);
    // Straight (not premultiplied) colour of a pixel; clear outside the picture.
    Color pixelAt(int x, int y) const;

private:
    size_t count() const { return static_cast<size_t>(width_) * height_; }

    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> own_;
    uint32_t* pixels_ = nullptr;
    std::shared_ptr<void> keeper_;
};

using OffscreenPictureRef = std::shared_ptr<OffscreenPicture>;

}  // namespace platform
