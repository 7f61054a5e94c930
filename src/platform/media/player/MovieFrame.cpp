/*
 * Reads a video frame's planes and line sizes from its shared picture, null and 0 without one, and
 * counts its bytes.
 */
#include "platform/media/player/MovieFrame.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>

namespace platform {

const uint8_t* VideoFrame::plane(int index) const { return picture ? picture->data[index] : nullptr; }

int VideoFrame::lineSize(int index) const { return picture ? picture->linesize[index] : 0; }

size_t VideoFrame::bytes() const
{
    // A negative line size counts as 0.
    if (format == VideoFrameFormat::RGB) return static_cast<size_t>(std::max(lineSize(0), 0)) * height;
    // 4:2:0: two chroma planes of a quarter each.
    return static_cast<size_t>(std::max(lineSize(0), 0)) * height * 3 / 2;
}

}  // namespace platform
