#include "platform/ui/ImageCodec.h"

#include "platform/base/Log.h"
#include "platform/ui/PixelImage.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace platform {

namespace {

// libjpeg ends the process on an error unless its handler jumps out; this one jumps back to
// the encoder, which then gives up on the picture.
struct JumpingErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf back;
};

void jumpBack(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    debugLog("JPEG encoding failed: %s\n", message);
    std::longjmp(reinterpret_cast<JumpingErrorManager*>(info->err)->back, 1);
}

// Only plain data lives in this frame, so the jump skips no destructor. Gives the encoder's
// buffer (to be freed with free) or null.
unsigned char* compress(const PixelImage& image, int quality, unsigned long* size)
{
    jpeg_compress_struct info;
    JumpingErrorManager errors;
    unsigned char* buffer = nullptr;
    *size = 0;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jumpBack;
    if (setjmp(errors.back)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        *size = 0;
        return nullptr;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, size);
    info.image_width = static_cast<JDIMENSION>(image.width());
    info.image_height = static_cast<JDIMENSION>(image.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const unsigned char* pixels = image.rgb().data();
    const size_t stride = static_cast<size_t>(image.width()) * 3;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(pixels + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return buffer;
}

}  // namespace

std::string ImageCodec::encodeJpeg(const PixelImage& image, int quality)
{
    if (image.isEmpty()) return {};
    unsigned long size = 0;
    unsigned char* buffer = compress(image, std::clamp(quality, 1, 100), &size);
    if (!buffer) return {};
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

}  // namespace platform
