#pragma once

#include <cstdint>

namespace platform::pes {

// MPEG-TS timestamps: 33 bits of a 90 kHz clock, which wraps.
constexpr int64_t kWrap = int64_t{1} << 33;

// A PES header's 5-byte timestamp field (PTS or DTS).
inline int64_t readStamp(const uint8_t* p)
{
    return (int64_t{p[0] & 0x0E} << 29) | (int64_t{p[1]} << 22) | (int64_t{p[2] & 0xFE} << 14) |
           (int64_t{p[3]} << 7) | (p[4] >> 1);
}

// Writes the stamp (taken modulo the wrap) and keeps the field's 4-bit prefix and marker bits.
inline void writeStamp(uint8_t* p, int64_t stamp)
{
    stamp = ((stamp % kWrap) + kWrap) % kWrap;
    p[0] = static_cast<uint8_t>((p[0] & 0xF1) | ((stamp >> 29) & 0x0E));
    p[1] = static_cast<uint8_t>(stamp >> 22);
    p[2] = static_cast<uint8_t>((p[2] & 0x01) | ((stamp >> 14) & 0xFE));
    p[3] = static_cast<uint8_t>(stamp >> 7);
    p[4] = static_cast<uint8_t>((p[4] & 0x01) | ((stamp << 1) & 0xFE));
}

}  // namespace platform::pes
