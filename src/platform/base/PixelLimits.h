#pragma once

#include <cstddef>

namespace platform {

// The most bytes a picture's file may hold to be read at all, from a server or from a folder:
// a full-size phone photo is a few megabytes. Checked before the file is read, and no more than
// this is read of one that grows.
constexpr size_t kMaxPictureBytes = 20 * 1024 * 1024;

// The most pixels a picture or a video frame may have to be decoded at all: a 24-megapixel
// camera's photo (6000 x 4000, 96 MB at four bytes a pixel); 4K video is a third of it. Sizes
// are read from the header and anything larger is refused before a byte is allocated for it:
// a few kilobytes of compressed data can declare a surface of gigabytes.
constexpr long long kMaxPicturePixels = 24'000'000;

// A progressive JPEG refines its picture in scans, each a pass over the whole picture: a few
// kilobytes can hold a hundred thousand of them, minutes of decoding. Encoders write about ten;
// a file of more than this is no picture to decode.
constexpr int kMaxJpegScans = 100;

// A size declared and larger than the cap (zero or below: none declared).
inline bool overPixelCap(long long width, long long height)
{
    return width > 0 && height > 0 && width > kMaxPicturePixels / height;
}

inline bool withinPixelCap(long long width, long long height)
{
    return width > 0 && height > 0 && !overPixelCap(width, height);
}

}  // namespace platform
