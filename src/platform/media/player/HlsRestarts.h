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
// fragmented MP4: each fragment's decode time, by its track's timescale, its durations too where
// that timescale is not the one the lesson is read in), so that the lesson's clock runs on across
// the restarts as the playlist's durations do. The HLS reader then finds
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
    // with nothing to move, for a playlist that is not finished or has no restart. Segments and
    // init sections may be ranges of a file, and encrypted (they are moved as decrypted).
    bool read(const std::string& text, const std::string& address, int64_t firstStamp);
    bool any() const { return !segments_.empty(); }
    void clear();

    // The bytes of a file an input was asked for: from offset, length of them (-1: to its end);
    // skip: the input was opened at the file's start and is still to be moved to the offset.
    struct Range {
        int64_t offset = 0;
        int64_t length = -1;
        bool skip = false;
    };
    // The input opened for that address (a range of it), wrapped when it is a segment or init
    // section of a later part (else as is).
    AVIOContext* wrap(AVIOContext* input, const std::string& address, Range range);
    // A wrapper made here: frees it and hands back the input it read; null for any other context.
    AVIOContext* unwrap(AVIOContext* context);

    // The timescales the lesson is read in for its pictures and its sound (0: none), those of the
    // first init section: the MP4 reader keeps that section's tracks and passes over later ones,
    // so every part's times (and init section, for a reading that starts there) are given in them.
    void setReadingTimescales(uint32_t pictures, uint32_t sound);

    // Fragmented MP4: the decoder's setup of the pictures (their parameter sets, as the part's init
    // section gives them) of the part that holds the time (seconds, on the reading's clock), once
    // that section has been read; empty otherwise. A part may change the pictures' size.
    std::string pictureSetupAt(double seconds);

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
    // A segment's or init section's address and the offset of its bytes in that file.
    using Place = std::pair<std::string, int64_t>;
    std::map<Place, Segment> segments_;   // of the later parts
    // Fragmented MP4: each part's init section, and each part's tracks' timescales (by track id)
    // as its init section gives them.
    bool fragmented_ = false;
    std::map<Place, int> inits_;
    std::map<int, std::map<uint32_t, uint32_t>> timescales_;
    std::map<int, std::map<uint32_t, std::string>> handlers_;
    std::map<int, std::string> pictureSetups_;
    std::map<int, double> partStarts_;   // seconds on the reading's clock, of the later parts
    // The reading's timescales, by the tracks' handler.
    std::map<std::string, uint32_t> readingTimescales_;
    std::mutex mutex_;
    std::map<int, int64_t> shifts_;   // by part, from its first segment read
    std::map<int, double> fragmentShifts_;   // seconds, by part, from its first fragment read
    std::vector<Reader*> readers_;

    int64_t shiftFor(int part, int64_t start, int64_t stamp);
    void learnTracks(int part, std::string& moov);
    uint32_t ownTimescale(int part, uint32_t track) const;
    uint32_t readingTimescale(int part, uint32_t track) const;
    double readingScale(int part, uint32_t track);
    uint64_t fragmentTime(int part, int64_t start, uint32_t track, uint64_t time);
};

}  // namespace platform
