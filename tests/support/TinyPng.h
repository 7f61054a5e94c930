#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

// A complete, valid PNG (8-bit RGBA, uncompressed deflate blocks) with each pixel's 0xRRGGBBAA
// given by its column and row, for tests that look at how a picture is drawn.
inline std::string tinyPngOf(uint32_t width, uint32_t height, const std::function<uint32_t(uint32_t, uint32_t)>& rgbaAt)
{
    auto crc32 = [](const std::string& bytes) {
        uint32_t crc = 0xFFFFFFFFu;
        for (unsigned char byte : bytes) {
            crc ^= byte;
            for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    auto be32 = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    auto chunk = [&](const std::string& type, const std::string& data) {
        return be32(static_cast<uint32_t>(data.size())) + type + data + be32(crc32(type + data));
    };

    // Rows of pixels, each after its filter byte (0: none).
    std::string raw;
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back('\0');
        for (uint32_t x = 0; x < width; ++x) raw += be32(rgbaAt(x, y));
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
    zlib += be32(b << 16 | a);

    std::string header = be32(width) + be32(height) + std::string("\x08\x06\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib) + chunk("IEND", "");
}

// A complete, valid PNG of one colour, for tests that serve pictures: any decoder reads it, and
// its header carries the size.
inline std::string tinyPng(uint32_t width, uint32_t height, uint32_t rgba = 0x19A543FF)
{
    return tinyPngOf(width, height, [rgba](uint32_t, uint32_t) { return rgba; });
}
