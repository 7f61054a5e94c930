#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

// Mutations that make an input declare larger things than any seed does (page and frame sizes
// of tens of thousands, a screen of gigapixels in a few bytes), which byte flips reach rarely:
// the bombs that memory and time limits have to stop. A target's custom mutator applies one
// of its own a third of the time and libFuzzer's otherwise.
namespace sizemutator {

// Sizes worth declaring: the edges of what decoders and caps accept, and far beyond.
inline uint32_t pickSize(std::mt19937& random)
{
    static const uint32_t kSizes[] = {0, 1, 3, 10, 4096, 6000, 8192, 16383, 20000, 32767, 65535, 100000, 1u << 24,
                                      0x7FFFFFFF, 0xFFFFFFFF};
    return kSizes[random() % (sizeof kSizes / sizeof kSizes[0])];
}

// Every place `tag` starts in the input.
inline std::vector<size_t> find(const uint8_t* data, size_t size, std::string_view tag)
{
    std::vector<size_t> found;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (size_t at = bytes.find(tag); at != std::string_view::npos; at = bytes.find(tag, at + 1)) found.push_back(at);
    return found;
}

// Writes the value big-endian in `width` bytes at `at` when it fits in the input.
inline bool putBigEndian(uint8_t* data, size_t size, size_t at, int width, uint32_t value)
{
    if (at + width > size) return false;
    for (int i = 0; i < width; ++i) data[at + i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
    return true;
}

// Replaces the text from `at` up to the first byte outside `keep` with `text`, within maxSize.
inline size_t replaceRun(uint8_t* data, size_t size, size_t maxSize, size_t at, std::string_view keep,
                         const std::string& text)
{
    size_t end = at;
    while (end < size && keep.find(static_cast<char>(data[end])) != std::string_view::npos) ++end;
    if (size - (end - at) + text.size() > maxSize) return 0;
    std::memmove(data + at + text.size(), data + end, size - end);
    std::memcpy(data + at, text.data(), text.size());
    return size - (end - at) + text.size();
}

template <class OwnMutation>
size_t mutate(uint8_t* data, size_t size, size_t maxSize, unsigned seed, OwnMutation own)
{
    std::mt19937 random(seed);
    if (random() % 3 == 0) {
        if (size_t mutated = own(data, size, maxSize, random)) return mutated;
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}

}  // namespace sizemutator
