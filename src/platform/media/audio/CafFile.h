#pragma once

#include "platform/media/audio/PcmAudio.h"

#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// CAF files of 16-bit linear PCM, as the recorder writes them: "caff" version 1; "desc";
// a "free" chunk; "data" with its 4-byte edit count, then the samples, little-endian.
class CafFile {
public:
    static bool looksLikeCaf(std::string_view bytes);
    // Walks the chunks for "desc" (linear PCM, 16-bit integer, 1 or 2 channels, a rate a sound
    // device takes) and "data" (past its edit count, cut to the bytes present and to the
    // longest clip of PcmAudio; a size of -1 runs to the end).
    static std::optional<PcmAudio> read(std::string_view bytes);

    // Writing: the file is created anew; its data size is set by finish().
    explicit CafFile(std::string path) : path_(std::move(path)) {}
    ~CafFile();
    CafFile(const CafFile&) = delete;
    CafFile& operator=(const CafFile&) = delete;

    bool create(double sampleRate, int channels);
    // Safe from the capture thread.
    bool append(const int16_t* samples, size_t count);
    bool finish();
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::mutex mutex_;
    FILE* file_ = nullptr;
    uint64_t dataBytes_ = 0;
    long dataSizeAt_ = 0;
};

}  // namespace platform
