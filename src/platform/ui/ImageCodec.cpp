/*
 * Encodes packed 8-bit RGB pixels. JPEG goes through libjpeg into a memory buffer the library
 * allocates, and an error handler jumps back so that a failure returns empty instead of ending the
 * process. PNG copies the pixels into a cairo RGB24 surface and streams cairo's PNG output into a
 * string. Both encoders return empty for an empty picture or on failure.
 */
#include "platform/ui/ImageCodec.h"

#include "platform/base/Log.h"
#include "platform/ui/PixelImage.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <cairo.h>
#include <jpeglib.h>

namespace platform {

namespace {

// libjpeg ends the process on an error unless its handler jumps out; this one jumps back to
// the encoder, which then gives up on the picture.
struct JumpingErrorManager {
    // base is the first member, so the jpeg_error_mgr pointer libjpeg passes back can be cast to
    // the whole struct, as jumpBack does.
    jpeg_error_mgr base;
    std::jmp_buf back;
};

void jumpBack(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    debugLog("JPEG encoding failed: %s\n", message);
    // This makes the setjmp in compress return 1.
    std::longjmp(reinterpret_cast<JumpingErrorManager*>(info->err)->back, 1);
}

// Only plain data lives in this frame, so the jump skips no destructor. Gives the encoder's
// buffer (to be freed with free) or null.
unsigned char* compress(const PixelImage& image, int quality, unsigned long* size)
{
    jpeg_compress_struct info;
    JumpingErrorManager errors;
    // A null buffer lets jpeg_mem_dest allocate it; the error path frees whatever part was already
    // written.
    unsigned char* buffer = nullptr;
    *size = 0;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jumpBack;
    // setjmp returns 0 on the first pass. After an error it returns 1, and the compressor is
    // destroyed and any partial output freed.
    if (setjmp(errors.back)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        *size = 0;
        return nullptr;
    }
    jpeg_create_compress(&info);
    // libjpeg grows the buffer as it writes and stores its pointer and size through these two
    // arguments.
    jpeg_mem_dest(&info, &buffer, size);
    info.image_width = static_cast<JDIMENSION>(image.width());
    info.image_height = static_cast<JDIMENSION>(image.height());
    // Three components in RGB order, to match the three bytes per pixel of image.rgb().
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // TRUE forces baseline-compatible quantisation tables.
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const unsigned char* pixels = image.rgb().data();
    // Rows are packed without padding: a 640-pixel-wide picture has rows 1920 bytes apart.
    const size_t stride = static_cast<size_t>(image.width()) * 3;
    while (info.next_scanline < info.image_height) {
        // libjpeg's row type is non-const, but it only reads input rows.
        JSAMPROW row = const_cast<unsigned char*>(pixels + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return buffer;
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The pixels in cairo's native-endian 0xRRGGBB words, which it writes out as an RGB PNG.
cairo_surface_t* rgbSurface(const PixelImage& image)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width(), image.height());
    // A failed surface is returned as it is; encodePng checks its status and destroys it.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
    // Cairo needs a flush before its data is touched directly, and mark_dirty afterwards.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint8_t* source = image.rgb().data();
    for (int y = 0; y < image.height(); ++y) {
        // Cairo's stride can be wider than width × 4, so each row is found by the stride.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
        // The pixel bytes (255, 128, 0) become the word 0x00FF8000.
        for (int x = 0; x < image.width(); ++x, source += 3)
            row[x] = (uint32_t{source[0]} << 16) | (uint32_t{source[1]} << 8) | source[2];
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

}  // namespace

std::string ImageCodec::encodePng(const PixelImage& image)
{
    if (image.isEmpty()) return {};
    cairo_surface_t* surface = rgbSurface(image);
    std::string bytes;
    // Writing is tried only on a good surface; appendBytes adds each chunk cairo writes to the
    // string.
    bool written = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
                   cairo_surface_write_to_png_stream(surface, appendBytes, &bytes) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!written) debugLog("PNG encoding failed\n");
    return written ? bytes : std::string();
}

std::string ImageCodec::encodeJpeg(const PixelImage& image, int quality)
{
    if (image.isEmpty()) return {};
    unsigned long size = 0;
    // The quality is brought into range: 0 becomes 1 and 150 becomes 100.
    unsigned char* buffer = compress(image, std::clamp(quality, 1, 100), &size);
    if (!buffer) return {};
    // The bytes are copied out, because the buffer was allocated by libjpeg and must be freed with
    // free.
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

}  // namespace platform
