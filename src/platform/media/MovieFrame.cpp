/*
 * Gives a video frame's plane pointers and row strides, or null and zero when it holds no picture.
 */
#include "platform/media/MovieFrame.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace platform {

const uint8_t* VideoFrame::plane(int index) const { return picture ? picture->data[index] : nullptr; }

int VideoFrame::lineSize(int index) const { return picture ? picture->linesize[index] : 0; }

}  // namespace platform
