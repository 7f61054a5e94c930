#pragma once

#include <cstddef>
#include <cstdint>

// MPEG-TS packets, the PES headers that start in them and their timestamps, as the player's
// restarted HLS parts and the clip tool read and move them.
namespace platform::pes {

constexpr size_t kPacket = 188;
constexpr uint8_t kSync = 0x47;
// MPEG-TS timestamps: 33 bits of a 90 kHz clock, which wraps.
constexpr int64_t kClockRate = 90000;
constexpr int64_t kWrap = int64_t{1} << 33;

// The header of the PES that starts in this packet (with room for its timestamps), and how many
// of its bytes the packet holds; null when none starts there.
inline uint8_t* header(uint8_t* packet, size_t* room = nullptr)
{
    if (packet[0] != kSync || !(packet[1] & 0x40)) return nullptr;
    const int control = (packet[3] >> 4) & 0x3;
    if (!(control & 0x1)) return nullptr;
    size_t at = 4;
    if (control & 0x2) at += 1 + packet[4];
    if (at + 14 > kPacket) return nullptr;
    uint8_t* pes = packet + at;
    if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1) return nullptr;
    if (room) *room = kPacket - at;
    return pes;
}

// Sound (stream ids 0xC0-0xDF) and pictures (0xE0-0xEF).
inline bool isSound(uint8_t streamId) { return streamId >= 0xC0 && streamId <= 0xDF; }
inline bool isPictures(uint8_t streamId) { return streamId >= 0xE0 && streamId <= 0xEF; }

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
