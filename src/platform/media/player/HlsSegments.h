#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The segments of a finished HLS lesson whose segments are fragmented MP4 (each part with its
// init section), and the playlist of the lesson from any one of them on: the HLS reader's own seek
// finds no packet in such a lesson (its MP4 reader keeps the samples of the fragment it was in), so
// a seek opens the lesson afresh from the segment that holds its time.
class HlsSegments {
public:
    // A media playlist's text and its address. False, with nothing kept, for a playlist that is not
    // finished, whose segments are not fragmented MP4 (whole files or ranges of one), or are
    // encrypted other than with AES-128 (a key of its own address).
    bool read(const std::string& text, const std::string& address);
    bool any() const { return !segments_.empty(); }
    void clear() { segments_.clear(); }

    // The segment that holds the time (seconds from the lesson's start), and where it starts.
    size_t segmentAt(double seconds) const;
    double startOf(size_t segment) const;
    // The lesson from that segment on, every address in it whole.
    std::string playlistFrom(size_t segment) const;

private:
    // Each segment with the lines it is listed with in a playlist of ours: its init section's and its
    // key's tags (the same line for the segments they hold for) and its byte range's, every
    // address whole; and the key's tag its init section is read with (empty: none).
    struct Segment {
        std::string uri;
        std::string map;
        std::string mapKey;
        std::string key;
        std::string range;
        double start = 0;
        double duration = 0;
        bool restart = false;   // after a discontinuity
    };
    std::vector<Segment> segments_;
    double targetDuration_ = 0;
    int64_t firstSequence_ = 0;
};

}  // namespace platform
