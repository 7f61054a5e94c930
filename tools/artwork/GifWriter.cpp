/*
 * Writes a list of RGB frames to a GIF that loops for ever. Each pixel becomes a shade of one
 * colour, from the given dark colour up to white. A 256-entry palette holds this ramp, and each
 * pixel's luminance, measured above the dark colour's own, picks its entry.
 */
#include "GifWriter.h"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace artwork {

namespace {

// The weights add up to 1000, so white gives 255 and black gives 0.
int luminance(int r, int g, int b) { return (r * 299 + g * 587 + b * 114) / 1000; }

}  // namespace

void writeShadedGif(const std::string& path, int width, int height, const std::vector<std::vector<uint8_t>>& frames,
                    int delayHundredths, uint32_t dark)
{
    const int dr = (dark >> 16) & 0xFF, dg = (dark >> 8) & 0xFF, db = dark & 0xFF;
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    // Entry i blends from dark at 0 to white at 255; with a red part of 55, entry 128 holds 55 +
    // 200*128/255 = 155.
    for (int i = 0; i < 256; ++i) {
        map->Colors[i].Red = static_cast<GifByteType>(dr + (255 - dr) * i / 255);
        map->Colors[i].Green = static_cast<GifByteType>(dg + (255 - dg) * i / 255);
        map->Colors[i].Blue = static_cast<GifByteType>(db + (255 - db) * i / 255);
    }
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) {
        GifFreeMapObject(map);
        throw std::runtime_error("cannot write " + path);
    }
    EGifSetGifVersion(gif, true);
    const int base = luminance(dr, dg, db);
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
    // Loop for ever (the NETSCAPE2.0 block).
    const unsigned char loop[] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
    std::vector<GifPixelType> line(static_cast<size_t>(width));
    for (const auto& frame : frames) {
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, delayHundredths, NO_TRANSPARENT_COLOR};
        GifByteType block[4];
        EGifGCBToExtension(&control, block);
        ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block) == GIF_OK;
        ok = ok && EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Each frame must hold width*height*3 bytes, RGB, row by row.
                const uint8_t* px = &frame[(static_cast<size_t>(y) * width + x) * 3];
                const int lum = luminance(px[0], px[1], px[2]);
                // Shifts the dark luminance to 0 and white to 255; with base 55, a luminance of
                // 155 gives 100*255/200 = 127. A base of 255 would divide by zero, so every pixel
                // takes 255.
                const int step = base >= 255 ? 255 : (lum - base) * 255 / (255 - base);
                line[static_cast<size_t>(x)] = static_cast<GifPixelType>(std::clamp(step, 0, 255));
            }
            ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
        }
    }
    // The file is closed even after a failed write, and the map is freed before any throw.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    if (!ok) throw std::runtime_error("cannot write " + path);
}

}  // namespace artwork
