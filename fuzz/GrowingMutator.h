#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

// Mutations for the page and stylesheet targets that make inputs the engine finds hard: an
// opening (a tag, a block's start) repeated to deepen the nesting, a stretch repeated to grow
// a list, a table or a text, and numbers made huge. One mutation in six is one of these, the
// rest are libFuzzer's own (inputs grow by steps, and most stay quick to run); all follow from
// the seed, so a replay makes the same inputs.
class GrowingMutator {
public:
    enum class Kind { Html, Css };

    static size_t mutate(uint8_t* data, size_t size, size_t maxSize, unsigned seed, Kind kind)
    {
        std::minstd_rand random(seed);
        if (size == 0 || random() % 6 != 0) return LLVMFuzzerMutate(data, size, maxSize);
        std::vector<uint8_t> out(data, data + size);
        switch (random() % 3) {
        case 0:
            repeatOpening(out, random, kind);
            break;
        case 1:
            repeatStretch(out, random);
            break;
        default:
            hugeNumber(out, random);
            break;
        }
        if (out.size() > maxSize) out.resize(maxSize);
        std::memcpy(data, out.data(), out.size());
        return out.size();
    }

private:
    // 2 to 512 copies.
    static size_t copies(std::minstd_rand& random) { return size_t(2) << (random() % 9); }

    // The opening that starts at or after a random place ("<td>", "div {"), repeated in place.
    static void repeatOpening(std::vector<uint8_t>& bytes, std::minstd_rand& random, Kind kind)
    {
        const uint8_t open = kind == Kind::Html ? '<' : '}', close = kind == Kind::Html ? '>' : '{';
        auto from = std::find(bytes.begin() + long(random() % bytes.size()), bytes.end(), open);
        if (from == bytes.end()) from = std::find(bytes.begin(), bytes.end(), open);
        if (kind == Kind::Css) from = from == bytes.end() ? bytes.begin() : from + 1;
        const auto to = std::find(from, bytes.end(), close);
        if (from == bytes.end() || to == bytes.end()) return repeatStretch(bytes, random);
        insertCopies(bytes, size_t(from - bytes.begin()), size_t(to - from) + 1, copies(random));
    }

    static void repeatStretch(std::vector<uint8_t>& bytes, std::minstd_rand& random)
    {
        const size_t at = random() % bytes.size();
        const size_t length = std::min<size_t>(1 + random() % 64, bytes.size() - at);
        insertCopies(bytes, at, length, copies(random));
    }

    static void insertCopies(std::vector<uint8_t>& bytes, size_t at, size_t length, size_t times)
    {
        const std::vector<uint8_t> piece(bytes.begin() + long(at), bytes.begin() + long(at + length));
        // Never past a few megabytes: the caller cuts to its maximum length anyway.
        times = std::min(times, (size_t(4) << 20) / std::max<size_t>(length, 1));
        std::vector<uint8_t> grown;
        grown.reserve(piece.size() * times);
        for (size_t i = 0; i < times; ++i) grown.insert(grown.end(), piece.begin(), piece.end());
        bytes.insert(bytes.begin() + long(at), grown.begin(), grown.end());
    }

    // The digits at or after a random place become a size a server should never send.
    static void hugeNumber(std::vector<uint8_t>& bytes, std::minstd_rand& random)
    {
        static constexpr const char* kHuge[] = {"65534", "65535", "100000", "2147483647", "99999999999", "1000"};
        auto from = std::find_if(bytes.begin() + long(random() % bytes.size()), bytes.end(),
                                 [](uint8_t c) { return c >= '0' && c <= '9'; });
        if (from == bytes.end()) return repeatStretch(bytes, random);
        const auto to = std::find_if(from, bytes.end(), [](uint8_t c) { return c < '0' || c > '9'; });
        const char* huge = kHuge[random() % std::size(kHuge)];
        const long at = from - bytes.begin();
        bytes.erase(from, to);
        bytes.insert(bytes.begin() + at, huge, huge + std::strlen(huge));
    }
};
