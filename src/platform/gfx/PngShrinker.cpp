#include "platform/gfx/PngShrinker.h"

#include "platform/base/PixelLimits.h"

#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {

namespace {

// What libpng may hold of the chunks it passes over: none of ours needs any.
constexpr png_uint_32 kMaxChunksKept = 16;
constexpr png_alloc_size_t kMaxChunkBytes = 1 << 20;

// Sums the premultiplied channels of each band of `divisor` rows and writes the band's
// averages as one row of the output surface.
class BandSums {
public:
    BandSums(cairo_surface_t* out, int inWidth, int inHeight, int divisor)
        : out_(out), inWidth_(inWidth), inHeight_(inHeight), divisor_(divisor),
          sums_(static_cast<size_t>(cairo_image_surface_get_width(out)) * 4, 0),
          data_(cairo_image_surface_get_data(out)), stride_(cairo_image_surface_get_stride(out))
    {
    }

    // One row of cairo's native premultiplied 0xAARRGGBB words, a cell of `divisor` columns at a
    // time (the pictures shrunk most have millions of pixels a row band).
    void addRow(const uint32_t* row)
    {
        uint64_t* cell = sums_.data();
        for (int x = 0; x < inWidth_; cell += 4) {
            const int end = std::min(x + divisor_, inWidth_);
            uint64_t a = 0, r = 0, g = 0, b = 0;
            for (; x < end; ++x) {
                const uint32_t word = row[x];
                a += word >> 24;
                r += (word >> 16) & 0xFF;
                g += (word >> 8) & 0xFF;
                b += word & 0xFF;
            }
            cell[0] += a;
            cell[1] += r;
            cell[2] += g;
            cell[3] += b;
        }
        ++y_;
        if (++rowsInBand_ == divisor_ || y_ == inHeight_) flush();
    }

    bool complete() const { return y_ == inHeight_; }

private:
    void flush()
    {
        auto* out = reinterpret_cast<uint32_t*>(data_ + static_cast<size_t>((y_ - 1) / divisor_) * stride_);
        const int width = cairo_image_surface_get_width(out_);
        for (int cell = 0; cell < width; ++cell) {
            const uint64_t columns = static_cast<uint64_t>(std::min(divisor_, inWidth_ - cell * divisor_));
            const uint64_t count = columns * static_cast<uint64_t>(rowsInBand_);
            uint32_t word = 0;
            for (int channel = 0; channel < 4; ++channel) {
                uint64_t& sum = sums_[static_cast<size_t>(cell) * 4 + static_cast<size_t>(channel)];
                word |= static_cast<uint32_t>((sum + count / 2) / count) << (24 - 8 * channel);
                sum = 0;
            }
            out[cell] = word;
        }
        rowsInBand_ = 0;
    }

    cairo_surface_t* out_;
    int inWidth_, inHeight_, divisor_;
    int y_ = 0, rowsInBand_ = 0;
    std::vector<uint64_t> sums_;
    unsigned char* data_;
    int stride_;
};

int shrunk(int length, int divisor) { return (length + divisor - 1) / divisor; }

// cairo's own rounding of a colour multiplied by its alpha.
uint32_t premultiplied(uint32_t alpha, uint32_t colour)
{
    const uint32_t product = alpha * colour + 0x80;
    return (product + (product >> 8)) >> 8;
}

struct Input {
    const std::string& bytes;
    size_t offset = 0;
};

void readInput(png_structp png, png_bytep data, size_t length)
{
    auto* input = static_cast<Input*>(png_get_io_ptr(png));
    if (input->bytes.size() - input->offset < length) png_error(png, "cut short");
    std::memcpy(data, input->bytes.data() + input->offset, length);
    input->offset += length;
}

[[noreturn]] void failed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void warned(png_structp, png_const_charp) {}

// What a decode builds, held outside the frame that libpng's errors jump back to.
struct Decoding {
    Decoding(const std::string& bytes, int divisor) : input{bytes}, divisor(divisor) {}

    Input input;
    int divisor;
    cairo_surface_t* surface = nullptr;
    std::unique_ptr<BandSums> sums;
    std::vector<unsigned char> rgba;
    std::vector<unsigned char> whole;   // an interlaced picture's rows
    std::vector<uint32_t> words;

    bool begin(int width, int height, bool alpha)
    {
        surface = cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, shrunk(width, divisor),
                                             shrunk(height, divisor));
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return false;
        cairo_surface_flush(surface);
        sums = std::make_unique<BandSums>(surface, width, height, divisor);
        rgba.resize(static_cast<size_t>(width) * 4);
        words.resize(static_cast<size_t>(width));
        return true;
    }

    // One row of 8-bit RGBA, as libpng gives it.
    void addRow(const unsigned char* row)
    {
        for (size_t x = 0; x < words.size(); ++x) {
            const unsigned char* pixel = &row[x * 4];
            const uint32_t alpha = pixel[3];
            // Opaque (every pixel of a picture without transparency): nothing to multiply.
            words[x] = alpha == 0xFF ? 0xFF000000u | uint32_t(pixel[0]) << 16 | uint32_t(pixel[1]) << 8 | pixel[2]
                                     : alpha << 24 | premultiplied(alpha, pixel[0]) << 16 |
                                           premultiplied(alpha, pixel[1]) << 8 | premultiplied(alpha, pixel[2]);
        }
        sums->addRow(words.data());
    }
};

// A picture from a server may carry anything besides its pixels (text chunks that inflate to
// megabytes each, profiles, chunks of its own): every chunk but those the pixels need is checked
// and passed over unread, and libpng keeps few and small of any it would hold.
void readPixelsOnly(png_structp png)
{
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_chunk_cache_max(png, kMaxChunksKept);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
}

// Plain data only: a libpng error jumps out of it, back to decodeRows.
bool readRows(png_structp png, png_infop info, Decoding* decoding)
{
    png_set_read_fn(png, &decoding->input, readInput);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
    if (!withinPixelCap(width, height)) return false;
    const bool alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    if (!alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    if (png_get_rowbytes(png, info) != rowBytes) return false;
    if (!decoding->begin(static_cast<int>(width), static_cast<int>(height), alpha)) return false;
    if (passes > 1) {
        // No row is complete before the last of the seven passes: the picture is held whole
        // (within the pixel cap; read whole, in the surface itself) and then shrunk.
        unsigned char* rows = cairo_image_surface_get_data(decoding->surface);
        size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(decoding->surface));
        if (decoding->divisor > 1) {
            decoding->whole.resize(rowBytes * height);
            rows = decoding->whole.data();
            stride = rowBytes;
        }
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, rows + stride * y, nullptr);
        // Each row is taken in before its place in the surface is written.
        for (png_uint_32 y = 0; y < height; ++y) decoding->addRow(rows + stride * y);
    } else {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, decoding->rgba.data(), nullptr);
            decoding->addRow(decoding->rgba.data());
        }
    }
    png_read_end(png, nullptr);
    return decoding->sums->complete();
}

bool decodeRows(png_structp png, png_infop info, Decoding* decoding)
{
    if (setjmp(png_jmpbuf(png))) return false;
    return readRows(png, info, decoding);
}

}  // namespace

cairo_surface_t* PngShrinker::read(const std::string& bytes, int divisor)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failed, warned);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    readPixelsOnly(png);
    Decoding decoding(bytes, std::max(divisor, 1));
    const bool decoded = decodeRows(png, info, &decoding);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!decoded) {
        if (decoding.surface) cairo_surface_destroy(decoding.surface);
        return nullptr;
    }
    cairo_surface_mark_dirty(decoding.surface);
    return decoding.surface;
}

cairo_surface_t* PngShrinker::shrink(cairo_surface_t* surface, int divisor)
{
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data || (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)) return nullptr;
    cairo_surface_t* out = cairo_image_surface_create(format, shrunk(width, divisor), shrunk(height, divisor));
    if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(out);
        return nullptr;
    }
    cairo_surface_flush(out);
    BandSums sums(out, width, height, divisor);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        sums.addRow(reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride)));
    cairo_surface_mark_dirty(out);
    return out;
}

}  // namespace platform
