#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

namespace tinypng {

inline std::string be32(uint32_t v)
{
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
}

inline std::string chunk(const std::string& type, const std::string& data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : type + data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return be32(static_cast<uint32_t>(data.size())) + type + data + be32(~crc);
}

// A PNG file of the header's fields around one zlib stream of the filtered rows.
inline std::string file(uint32_t width, uint32_t height, char bitDepth, char colourType, const std::string& zlib)
{
    std::string header = be32(width) + be32(height) + std::string{bitDepth, colourType, '\0', '\0', '\0'};
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib) + chunk("IEND", "");
}

}  // namespace tinypng

// A complete, valid PNG (8-bit RGBA, uncompressed deflate blocks) with each pixel's 0xRRGGBBAA
// given by its column and row, for tests that look at how a picture is drawn.
inline std::string tinyPngOf(uint32_t width, uint32_t height, const std::function<uint32_t(uint32_t, uint32_t)>& rgbaAt)
{
    // Rows of pixels, each after its filter byte (0: none).
    std::string raw;
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back('\0');
        for (uint32_t x = 0; x < width; ++x) raw += tinypng::be32(rgbaAt(x, y));
    }
    // A zlib stream of stored blocks, with its Adler-32 sum.
    std::string zlib("\x78\x01", 2);
    for (size_t at = 0; at == 0 || at < raw.size();) {
        size_t length = std::min<size_t>(raw.size() - at, 65535);
        bool last = at + length == raw.size();
        zlib.push_back(last ? '\x01' : '\x00');
        for (uint16_t v : {static_cast<uint16_t>(length), static_cast<uint16_t>(~length)}) {
            zlib.push_back(static_cast<char>(v & 0xFF));
            zlib.push_back(static_cast<char>(v >> 8));
        }
        zlib += raw.substr(at, length);
        at += length;
        if (last) break;
    }
    uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    zlib += tinypng::be32(b << 16 | a);
    return tinypng::file(width, height, 8, 6, zlib);
}

// A complete, valid PNG of one colour, for tests that serve pictures: any decoder reads it, and
// its header carries the size.
inline std::string tinyPng(uint32_t width, uint32_t height, uint32_t rgba = 0x19A543FF)
{
    return tinyPngOf(width, height, [rgba](uint32_t, uint32_t) { return rgba; });
}

// A complete, valid black PNG of 1-bit grey whose rows are deflated as runs of zeros (a byte,
// then copies of 258 bytes at distance 1, 13 bits each): a 20,000 x 20,000 picture, 1.6 GB once
// decoded to 32-bit pixels, takes about 300 KB, as a picture bomb from a server would.
inline std::string blackPng(uint32_t width, uint32_t height)
{
    const uint64_t zeros = static_cast<uint64_t>(height) * (1 + (width + 7) / 8);
    std::string deflate;
    uint32_t bits = 0;
    int count = 0;
    // Huffman codes go most significant bit first into the least significant free bit.
    auto put = [&](uint32_t code, int length, bool huffman) {
        for (int i = 0; i < length; ++i) {
            const int bit = huffman ? length - 1 - i : i;
            bits |= ((code >> bit) & 1u) << count;
            if (++count == 8) {
                deflate.push_back(static_cast<char>(bits));
                bits = 0;
                count = 0;
            }
        }
    };
    put(1, 1, false);   // the last block
    put(1, 2, false);   // fixed Huffman codes
    put(0x30, 8, true);   // a literal zero
    uint64_t left = zeros - 1;
    for (; left >= 258; left -= 258) {
        put(0xC5, 8, true);   // length 258 (code 285)
        put(0, 5, true);      // distance 1 (code 0)
    }
    for (; left > 0; --left) put(0x30, 8, true);
    put(0, 7, true);   // end of block
    if (count) deflate.push_back(static_cast<char>(bits));
    // The Adler-32 of zeros: a stays 1, b adds it once a byte.
    const uint32_t adler = static_cast<uint32_t>(zeros % 65521) << 16 | 1;
    return tinypng::file(width, height, 1, 0, std::string("\x78\x01", 2) + deflate + tinypng::be32(adler));
}
