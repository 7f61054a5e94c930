#pragma once

#include <cstdint>
#include <string>

// Small built inputs for the codec: 32-byte frames of type 7 (header 0x3C) and big-endian
// container fields.
namespace amrtest {

inline const std::string kMagic = "#!AMR\n";

inline std::string frame(int seed)
{
    std::string f(1, '\x3C');
    for (int i = 1; i < 32; ++i) f.push_back(static_cast<char>((seed * 37 + i * 11) & 0xFF));
    return f;
}

inline std::string frames(int count, int firstSeed = 0)
{
    std::string out;
    for (int i = 0; i < count; ++i) out += frame(firstSeed + i);
    return out;
}

inline std::string be32(uint32_t v)
{
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
    return out;
}

inline std::string be64(uint64_t v) { return be32(static_cast<uint32_t>(v >> 32)) + be32(static_cast<uint32_t>(v)); }

// An "ftyp" box of `size` bytes (two brands at 24), then a second box claiming boxSize bytes.
inline std::string threeGp(const std::string& payload, uint32_t boxSize, uint32_t ftypSize = 24)
{
    return be32(ftypSize) + "ftyp" + "3gp4" + be32(0) + "isom" + "3gp4" + be32(boxSize) + "mdat" + payload;
}

inline std::string cafChunk(const std::string& type, uint64_t size, const std::string& content = "")
{
    return type + be64(size) + content;
}

inline const std::string kCafHeader = std::string("caff") + '\0' + '\x01' + '\0' + '\0';

}  // namespace amrtest
