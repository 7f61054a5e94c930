#pragma once

#include "platform/gfx/ImageProbe.h"
#include "platform/gfx/PixelImage.h"

#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

// Turns pictures held as pixels into the bytes that are sent or stored; the functions after it
// read such bytes back.
class ImageCodec {
public:
    // Baseline JPEG at a quality from 1 to 100 (values outside are brought into range); empty
    // for an empty picture or when the encoder fails.
    static std::string encodeJpeg(const PixelImage& image, int quality);
    // PNG of 8-bit RGB; empty for an empty picture or when the encoder fails.
    static std::string encodePng(const PixelImage& image);
};

// The size in pixels a picture is shown at, when it is known: a JPEG larger than that is decoded
// at a half, a quarter or an eighth of its size (libjpeg scales as it decodes) as long as that
// still covers it, a PNG at the largest whole fraction of its size that does, and `divisor`
// tells which. Other formats, and no size, decode whole. With `maxPixels`, the divisor grows
// further until the picture decoded has no more pixels than that.
struct PictureFit {
    int width = 0;
    int height = 0;
    int divisor = 1;   // set by the reader
    long long maxPixels = 0;   // zero: no bound beyond the pixel cap
    // Set by the reader: the pixels it decoded, a PNG's every one (its rows are all inflated,
    // whatever they are shrunk to) and an interlaced one's thrice (it is read whole, in seven
    // passes, and then shrunk: three times the work), a JPEG's as shrunk.
    long long decodedPixels = 0;
};

// The pixels the readers decode for a picture its header tells of, read for the fit: known before
// a byte of it is decoded. Formats the readers do not read count whole.
long long picturePixelsToDecode(const ImageInfo& header, const PictureFit& fit);

// Reads a PNG or JPEG file (told apart by their first bytes) into a new cairo image
// surface that the caller owns; null for another format, a file that does not read (no plain
// file, or one of more bytes than the picture bound, of which no more than that is read), or a
// picture whose header declares more pixels than the cap (see PixelLimits.h). A JPEG cut short
// or corrupt shows what decodes, unless whole is asked for: then it does not read.
cairo_surface_t* readPictureFile(const std::string& path, bool whole = false, PictureFit* fit = nullptr);
// The same from the file's bytes held in memory.
cairo_surface_t* readPictureBytes(const std::string& bytes, bool whole = false, PictureFit* fit = nullptr);

// The same file, whole, as RGB pixels (transparent parts laid on white); null when it does not
// read.
PixelImageRef readPixelImage(const std::string& path);
// The same from the file's bytes (a cover inside a media file).
PixelImageRef decodePixelImage(const std::string& bytes, PictureFit* fit = nullptr);

}  // namespace platform
