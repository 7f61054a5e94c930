#pragma once

#include "platform/gfx/PixelImage.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// An animated GIF file read whole: every frame as the full picture it shows (earlier frames
// and disposal applied, transparent parts white), with its delay.
class GifFile {
public:
    // Null when the file is missing or does not decode.
    static std::optional<GifFile> read(const std::string& path);

    const std::vector<PixelImageRef>& frames() const { return frames_; }
    // Seconds each frame stays, from its delay time (hundredths of a second).
    const std::vector<double>& delays() const { return delays_; }
    // The length of one pass: the sum of the delays.
    double duration() const;

private:
    std::vector<PixelImageRef> frames_;
    std::vector<double> delays_;
};

}  // namespace platform
