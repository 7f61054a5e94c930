#pragma once

#include <cstddef>
#include <string>

// The piece `times` times over: the large bodies tests make instead of keeping them as files.
inline std::string repeatedText(const std::string& piece, size_t times)
{
    std::string all;
    all.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) all += piece;
    return all;
}
