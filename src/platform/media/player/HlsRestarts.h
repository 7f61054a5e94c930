#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct AVIOContext;

namespace platform {

// A finished HLS lesson whose clock restarts at its discontinuities (a recorder restarted): the
// segments of each later part are read with their timestamps moved (MPEG-TS: each PES's;
// fragmented MP4: each fragment's decode time, by its track's timescale), so that the lesson's
// clock runs on across the restarts as the playlist's durations do. The HLS reader then finds
// every time where the playlist puts it, a seek's too: it passes over what lies before a seek's
// time by the segments' own clocks, which in a later part would be everything.
//
// Inputs are wrapped and unwrapped on whichever thread drives the reader (one at a time).
class HlsRestarts {
public:
    HlsRestarts() = default;
    HlsRestarts(const HlsRestarts&) = delete;
    HlsRestarts& operator=(const HlsRestarts&) = delete;
    ~HlsRestarts();

    // A media playlist's text, its address, and the lesson's first timestamp (90 kHz). False,
    // with nothing to move, for a playlist that is not finished, has no restart, or whose
    // segments are ranges of a file or encrypted.
    bool read(const std::string& text, const std::string& address, int64_t firstStamp);
    bool any() const { return !segments_.empty(); }
    void clear();

    // The input opened for that address, wrapped when it is a segment of a later part (else as is).
    AVIOContext* wrap(AVIOContext* input, const std::string& address);
    // A wrapper made here: frees it and hands back the input it read; null for any other context.
    AVIOContext* unwrap(AVIOContext* context);

    // A variant's address in a master playlist of one variant; empty otherwise.
    static std::string onlyVariant(const std::string& text, const std::string& address);
    // HlsPlaylist::resolve.
    static std::string resolve(const std::string& uri, const std::string& base);

    struct Reader;

private:
    struct Segment {
        int part = 0;
        int64_t start = 0;   // on the playlist's clock, 90 kHz, from the lesson's first timestamp
    };
    std::map<std::string, Segment> segments_;   // of the later parts, by address
    // Fragmented MP4: each part's init section (by address), and each part's tracks' timescales
    // (by track id) as its init section gives them.
    bool fragmented_ = false;
    std::map<std::string, int> inits_;
    std::map<int, std::map<uint32_t, uint32_t>> timescales_;
    std::mutex mutex_;
    std::map<int, int64_t> shifts_;   // by part, from its first segment read
    std::map<int, double> fragmentShifts_;   // seconds, by part, from its first fragment read
    std::vector<Reader*> readers_;

    int64_t shiftFor(int part, int64_t start, int64_t stamp);
    void learnTimescales(int part, std::map<uint32_t, uint32_t> timescales);
    uint64_t fragmentTime(int part, int64_t start, uint32_t track, uint64_t time);
};

}  // namespace platform
