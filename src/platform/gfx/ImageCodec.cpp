/*
 * Encodes a PixelImage's RGB pixels to PNG through a cairo RGB24 surface or to JPEG through
 * libjpeg into a memory buffer, and decodes JPEG or PNG bytes into cairo RGB24 surfaces shrunk by
 * a divisor chosen from an optional PictureFit. The format is told from the first bytes; JPEG
 * shrinks inside libjpeg through scale_denom, PNG goes to PngShrinker after probeImage reads its
 * header. Both libjpeg paths replace its error exit with a longjmp back to a setjmp in the calling
 * function, which tears down and returns null. Surfaces become PixelImages by flattening any alpha
 * onto white.
 */
#include "platform/gfx/ImageCodec.h"

#include "platform/base/FileIo.h"
#include "platform/base/Log.h"
#include "platform/base/PixelLimits.h"
#include "platform/gfx/ImageProbe.h"
#include "platform/gfx/PixelImage.h"
#include "platform/gfx/PngShrinker.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <cairo.h>
#include <jpeglib.h>

namespace platform {

namespace {

// libjpeg ends the process on an error unless its handler jumps out; this one jumps back to
// the encoder, which then gives up on the picture.
struct JumpingErrorManager {
    // Must stay the first member: libjpeg's err points at it, and jumpBack casts that pointer back
    // to the whole struct.
    jpeg_error_mgr base;
    std::jmp_buf back;
};

void jumpBack(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    debugLog("JPEG encoding failed: %s\n", message);
    // Never returns: control resumes at the setjmp in compress.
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
    // Reached a second time only through jumpBack: the partly written buffer is freed and null
    // returned.
    if (setjmp(errors.back)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        *size = 0;
        return nullptr;
    }
    jpeg_create_compress(&info);
    // libjpeg allocates and grows buffer itself and writes the output's length to size.
    jpeg_mem_dest(&info, &buffer, size);
    info.image_width = static_cast<JDIMENSION>(image.width());
    info.image_height = static_cast<JDIMENSION>(image.height());
    // Three interleaved 8-bit channels per pixel, the layout of PixelImage's rgb.
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // TRUE forces baseline-compatible quantization tables.
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const unsigned char* pixels = image.rgb().data();
    const size_t stride = static_cast<size_t>(image.width()) * 3;
    while (info.next_scanline < info.image_height) {
        // Rows go straight from the image one at a time; the API wants non-const rows though
        // compression only reads them.
        JSAMPROW row = const_cast<unsigned char*>(pixels + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return buffer;
}

// Called by cairo's PNG stream writer for each chunk of output; appending to the string cannot
// report failure, so success is always returned.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The pixels in cairo's native-endian 0xRRGGBB words, which it writes out as an RGB PNG.
cairo_surface_t* rgbSurface(const PixelImage& image)
{
    // A failed create returns cairo's error surface unfilled, and encodePng sees its status.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width(), image.height());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
    // Flush before writing the data directly and mark dirty afterwards, as cairo requires for
    // direct pixel access.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint8_t* source = image.rgb().data();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
        for (int x = 0; x < image.width(); ++x, source += 3)
            row[x] = (uint32_t{source[0]} << 16) | (uint32_t{source[1]} << 8) | source[2];
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}


// Same layout rule as JumpingErrorManager: the manager comes first because jpegFailed casts err
// back to the whole struct.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jpegFailed(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// A warning is data the decoder had to make up (a file cut short, a corrupt stream).
void jpegWarnedFails(j_common_ptr info, int level)
{
    // libjpeg passes -1 for warnings and 0 or more for trace messages, so only warnings end the
    // decode.
    if (level < 0) jpegFailed(info);
}

// Pixels of the picture shrunk by the divisor, rounded up as the decoders round.
long long shrunkPixels(long long width, long long height, long long divisor)
{
    // A 1001x500 picture at divisor 8 gives 126 * 63 = 7938.
    return ((width + divisor - 1) / divisor) * ((height + divisor - 1) / divisor);
}

bool overFitBound(long long width, long long height, long long divisor, const PictureFit* fit)
{
    // A missing fit, or a maxPixels of zero or below, sets no bound.
    return fit && fit->maxPixels > 0 && shrunkPixels(width, height, divisor) > fit->maxPixels;
}

// The largest of libjpeg's shrinking divisors whose output still covers the size shown, or a
// larger one while the output is over the fit's bound.
unsigned jpegDivisor(unsigned width, unsigned height, const PictureFit* fit)
{
    unsigned chosen = 1;
    if (fit && fit->width >= 1 && fit->height >= 1) {
        // Tried from largest down, so the first that still covers the fit wins: a 4000x3000
        // picture shown at 400x300 gets 8 (500x375), while one shown at 600x400 gets 4 (1000x750).
        for (unsigned divisor : {8u, 4u, 2u}) {
            const unsigned shrunkWidth = (width + divisor - 1) / divisor, shrunkHeight = (height + divisor - 1) / divisor;
            if (shrunkWidth >= static_cast<unsigned>(fit->width) && shrunkHeight >= static_cast<unsigned>(fit->height)) {
                chosen = divisor;
                break;
            }
        }
    }
    while (chosen < 8 && overFitBound(width, height, chosen, fit)) chosen *= 2;
    return chosen;
}

// The largest whole divisor whose output still covers the size shown, or a larger one while
// the output is over the fit's bound.
int pngDivisor(long long width, long long height, const PictureFit* fit)
{
    long long chosen = 1;
    if (fit && fit->width >= 1 && fit->height >= 1)
        chosen = std::max(1LL, std::min(width / fit->width, height / fit->height));
    while (chosen < std::max(width, height) && overFitBound(width, height, chosen, fit)) ++chosen;
    return static_cast<int>(chosen);
}

// Called as each scan's rows come in: the decoder gives up on a picture of too many scans.
void limitScans(j_common_ptr info)
{
    // Past kMaxJpegScans the decode is abandoned through the same jump as an error.
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxJpegScans) jpegFailed(info);
}

// Decoded to RGB and packed into cairo's native-endian 0xRRGGBB words.
cairo_surface_t* readJpeg(const std::string& bytes, bool whole, PictureFit* fit)
{
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFailed;
    // Only when the whole picture is wanted do warnings (a truncated or corrupt stream) fail the
    // decode; otherwise libjpeg's default handling stands and the made-up parts are kept.
    if (whole) error.manager.emit_message = jpegWarnedFails;
    // Set after setjmp and read after the jump back, so volatile.
    cairo_surface_t* volatile surface = nullptr;
    // Any libjpeg error after this point lands here, destroying the decoder and any surface
    // already made.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        if (surface)
            cairo_surface_destroy(surface);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    // Lives on this frame and must outlast every libjpeg call that may invoke it.
    jpeg_progress_mgr progress{};
    progress.progress_monitor = limitScans;
    info.progress = &progress;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    // TRUE makes a stream without an image an error, which jumps back to the setjmp.
    jpeg_read_header(&info, TRUE);
    // Checked against the declared size before any output is allocated.
    if (!withinPixelCap(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    info.out_color_space = JCS_RGB;
    info.scale_num = 1;
    // 1 over the divisor: libjpeg shrinks by 1, 2, 4 or 8 while decoding, and output_width and
    // output_height, set by jpeg_start_decompress, hold the rounded-up result.
    info.scale_denom = jpegDivisor(info.image_width, info.image_height, fit);
    if (fit) fit->divisor = static_cast<int>(info.scale_denom);
    jpeg_start_decompress(&info);
    if (fit) fit->decodedPixels = static_cast<long long>(info.output_width) * info.output_height;
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(info.output_width),
                                         static_cast<int>(info.output_height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // The row lives in the decoder's own pool, freed with it whichever way it ends.
    JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                 info.output_width * 3, 1);
    const JSAMPLE* row = rows[0];
    while (pixels && info.output_scanline < info.output_height) {
        // Taken before the read, which advances output_scanline.
        const unsigned y = info.output_scanline;
        jpeg_read_scanlines(&info, rows, 1);
        auto* out = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * static_cast<size_t>(stride));
        for (unsigned x = 0; x < info.output_width; ++x)
            out[x] = uint32_t(row[x * 3]) << 16 | uint32_t(row[x * 3 + 1]) << 8 | row[x * 3 + 2];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    cairo_surface_mark_dirty(surface);
    return surface;
}

PixelImageRef pixelImageFromSurface(cairo_surface_t* surface)
{
    if (!surface)
        return nullptr;
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Only ARGB32 surfaces carry alpha; any other format is read as opaque.
    const bool alpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int y = 0; pixels && y < height; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * static_cast<size_t>(stride));
        for (int x = 0; x < width; ++x) {
            // Premultiplied, so white shows through by what alpha leaves.
            const uint32_t under = alpha ? 255 - (row[x] >> 24) : 0;
            for (int shift : {16, 8, 0})
                rgb.push_back(static_cast<uint8_t>(std::min<uint32_t>(255, ((row[x] >> shift) & 0xFF) + under)));
        }
    }
    // Takes ownership: the surface is destroyed here whatever it held.
    cairo_surface_destroy(surface);
    auto image = std::make_shared<PixelImage>(width, height, std::move(rgb));
    // A result that PixelImage reports as empty is given back as null.
    return image->isEmpty() ? nullptr : image;
}

}  // namespace

std::string ImageCodec::encodePng(const PixelImage& image)
{
    // Empty images, like failed encodings, give an empty string.
    if (image.isEmpty()) return {};
    cairo_surface_t* surface = rgbSurface(image);
    std::string bytes;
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
    // Quality is clamped to libjpeg's 1..100 range.
    unsigned char* buffer = compress(image, std::clamp(quality, 1, 100), &size);
    if (!buffer) return {};
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    // The buffer was allocated by libjpeg's memory destination, so it is released with free.
    std::free(buffer);
    return bytes;
}

cairo_surface_t* readPictureBytes(const std::string& bytes, bool whole, PictureFit* fit)
{
    const auto* head = reinterpret_cast<const unsigned char*>(bytes.data());
    // Four bytes are needed to tell the two formats apart.
    if (bytes.size() < 4)
        return nullptr;
    // Reset first, so bytes rejected before a decoder runs leave divisor 1 and no decoded pixels.
    if (fit) {
        fit->divisor = 1;
        fit->decodedPixels = 0;
    }
    // FF D8 is the JPEG start-of-image marker.
    if (head[0] == 0xFF && head[1] == 0xD8)
        return readJpeg(bytes, whole, fit);
    // The header's size, checked before the decoder allocates the surface it declares.
    if (std::memcmp(head, "\x89PNG", 4) != 0)
        return nullptr;
    const std::optional<ImageInfo> header = probeImage(bytes);
    if (!header)
        return nullptr;
    const int divisor = pngDivisor(header->width, header->height, fit);
    // fit is filled from the header whatever this read gives.
    cairo_surface_t* surface = PngShrinker::read(bytes, divisor);
    if (fit) {
        fit->divisor = divisor;
        // For PNG this is the count estimated from the header, not a count of what was decoded.
        fit->decodedPixels = picturePixelsToDecode(*header, *fit);
    }
    return surface;
}

long long picturePixelsToDecode(const ImageInfo& header, const PictureFit& fit)
{
    if (header.width <= 0 || header.height <= 0) return 0;
    // JPEG shrinks while decoding, so its cost is the output size at the divisor readJpeg would
    // choose for the same fit.
    if (header.format == "jpeg") {
        const unsigned divisor =
            jpegDivisor(static_cast<unsigned>(header.width), static_cast<unsigned>(header.height), &fit);
        return shrunkPixels(header.width, header.height, divisor);
    }
    const long long pixels = static_cast<long long>(header.width) * header.height;
    // An interlaced PNG counts three times its pixels; a plain PNG or any other format counts them
    // once.
    return header.format == "png" && header.interlaced ? 3 * pixels : pixels;
}

cairo_surface_t* readPictureFile(const std::string& path, bool whole, PictureFit* fit)
{
    // Reading is limited to kMaxPictureBytes; a read that gives nothing gives a null surface.
    const std::optional<std::string> bytes = FileIo::read(path, nullptr, kMaxPictureBytes);
    return bytes ? readPictureBytes(*bytes, whole, fit) : nullptr;
}

PixelImageRef decodePixelImage(const std::string& bytes, PictureFit* fit)
{
    // whole is true, so JPEG warnings fail the decode rather than give a patched picture.
    return pixelImageFromSurface(readPictureBytes(bytes, true, fit));
}

PixelImageRef readPixelImage(const std::string& path)
{
    return pixelImageFromSurface(readPictureFile(path, true));
}

}  // namespace platform
