#pragma once

// Texts as servers send them gzip-coded, and the process's memory as /proc counts it, for tests
// of what a coded answer costs.
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <string>

namespace codedtext {

// The head, the line repeated that many times and the tail, gzip-coded as they go (the whole text
// is never held).
inline std::string gzipped(const std::string& head, const std::string& line, size_t times, const std::string& tail)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    std::string coded;
    char out[1 << 16];
    auto feed = [&](const std::string& text, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        stream.avail_in = static_cast<uInt>(text.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, flush);
            coded.append(out, sizeof out - stream.avail_out);
        } while (stream.avail_out == 0);
    };
    std::string block;
    for (int i = 0; i < 4096; ++i) block += line;
    feed(head, Z_NO_FLUSH);
    for (size_t done = 0; done + 4096 <= times; done += 4096) feed(block, Z_NO_FLUSH);
    std::string rest;
    for (size_t i = 0; i < times % 4096; ++i) rest += line;
    feed(rest + tail, Z_FINISH);
    deflateEnd(&stream);
    return coded;
}

// The process's resident kilobytes now, and at most since the last reset of the mark.
inline long statusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    return -1;
}
inline void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }


}  // namespace codedtext
