#pragma once

#include "TinyPng.h"

#include <cstdint>
#include <string>

#include <zlib.h>

// A legal 8-bit RGB PNG of zero (black) rows, interlaced (its seven passes) or not, deflated as
// small as zlib makes it: 6,000 x 4,000, 72 MB of rows to inflate, takes about 70 KB, as a server's
// picture bomb of the largest size a decoder takes.
inline std::string zeroRowsPng(uint32_t width, uint32_t height, bool interlaced = false)
{
    size_t rowBytes = 0;
    if (!interlaced) {
        rowBytes = size_t(height) * (1 + size_t(width) * 3);
    } else {
        const uint32_t passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& pass : passes) {
            const uint32_t passWidth = width > pass[0] ? (width - pass[0] + pass[2] - 1) / pass[2] : 0;
            const uint32_t passHeight = height > pass[1] ? (height - pass[1] + pass[3] - 1) / pass[3] : 0;
            if (passWidth && passHeight) rowBytes += size_t(passHeight) * (1 + size_t(passWidth) * 3);
        }
    }
    const std::string rows(rowBytes, '\0');
    uLongf size = compressBound(uLong(rows.size()));
    std::string zlib(size, '\0');
    compress2(reinterpret_cast<Bytef*>(zlib.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
              uLong(rows.size()), 9);
    zlib.resize(size);
    const std::string header = tinypng::be32(width) + tinypng::be32(height) + std::string{8, 2, 0, 0, char(interlaced ? 1 : 0)};
    return std::string("\x89PNG\r\n\x1a\n", 8) + tinypng::chunk("IHDR", header) + tinypng::chunk("IDAT", zlib) +
           tinypng::chunk("IEND", "");
}
