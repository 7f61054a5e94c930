/*
 * Decodes a GIF whole with giflib and replays its frames onto one RGB canvas that starts white,
 * storing a copy of the canvas after each frame is painted. Each frame's graphics control block
 * supplies its transparent index, its delay and what happens to the canvas before the next frame:
 * the frame's rectangle cleared to white, or the canvas put back as it was before the frame.
 */
#include "platform/gfx/GifFile.h"

#include <gif_lib.h>

#include <memory>
#include <numeric>

namespace platform {

namespace {

// Lets unique_ptr close the decoder handle on every return path of read.
struct GifCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

struct Canvas {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;

    // Whites out a rectangle clipped to the canvas, so bounds that reach past any edge write
    // nothing outside it.
    void fill(int x0, int y0, int w, int h)
    {
        for (int y = std::max(0, y0); y < std::min(height, y0 + h); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x0 + w); ++x)
                for (int c = 0; c < 3; ++c) rgb[(size_t(y) * width + x) * 3 + c] = 255;
    }
};

// Lays one frame's pixels on the canvas, its transparent index left out.
void paint(Canvas& canvas, const SavedImage& image, const ColorMapObject* map, int transparent)
{
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
        for (int x = 0; x < d.Width; ++x) {
            const int cx = d.Left + x, cy = d.Top + y;
            const int index = image.RasterBits[size_t(y) * d.Width + x];
            // Colour indexes past the map and pixels past the canvas's right or bottom edge are
            // skipped along with transparent ones.
            if (index == transparent || cx >= canvas.width || cy >= canvas.height || index >= map->ColorCount) continue;
            const GifColorType& colour = map->Colors[index];
            uint8_t* out = &canvas.rgb[(size_t(cy) * canvas.width + cx) * 3];
            out[0] = colour.Red;
            out[1] = colour.Green;
            out[2] = colour.Blue;
        }
    }
}

}  // namespace

std::optional<GifFile> GifFile::read(const std::string& path)
{
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpenFileName(path.c_str(), &error));
    if (!gif || DGifSlurp(gif.get()) != GIF_OK || gif->ImageCount < 1 || gif->SWidth < 1 || gif->SHeight < 1)
        return std::nullopt;
    Canvas canvas{gif->SWidth, gif->SHeight, std::vector<uint8_t>(size_t(gif->SWidth) * gif->SHeight * 3, 255)};
    GifFile file;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        if (!map || !image.RasterBits) return std::nullopt;
        // The values that stand when the call finds no control block for the frame: no
        // transparency and zero delay.
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif.get(), i, &control);
        // Kept for DISPOSE_PREVIOUS, which puts the canvas back as it was before this frame.
        const std::vector<uint8_t> before = canvas.rgb;
        paint(canvas, image, map, control.TransparentColor);
        file.frames_.push_back(std::make_shared<PixelImage>(canvas.width, canvas.height, canvas.rgb));
        // Delay is in hundredths of a second: 10 becomes 0.1 seconds.
        file.delays_.push_back(control.DelayTime / 100.0);
        const GifImageDesc& d = image.ImageDesc;
        // Disposal runs after the frame is stored, so it only changes what later frames are
        // painted over.
        if (control.DisposalMode == DISPOSE_BACKGROUND)
            canvas.fill(d.Left, d.Top, d.Width, d.Height);
        else if (control.DisposalMode == DISPOSE_PREVIOUS)
            canvas.rgb = before;
    }
    return file;
}

double GifFile::duration() const { return std::accumulate(delays_.begin(), delays_.end(), 0.0); }

}  // namespace platform
