#pragma once

#include <cstddef>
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
    // finished, whose segments are not fragmented MP4, or are ranges of a file or encrypted.
    bool read(const std::string& text, const std::string& address);
    bool any() const { return !segments_.empty(); }
    void clear() { segments_.clear(); }

    // The segment that holds the time (seconds from the lesson's start), and where it starts.
    size_t segmentAt(double seconds) const;
    double startOf(size_t segment) const;
    // The lesson from that segment on, every address in it whole.
    std::string playlistFrom(size_t segment) const;

private:
    struct Segment {
        std::string uri;
        std::string map;   // its init section's address
        double start = 0;
        double duration = 0;
        bool restart = false;   // after a discontinuity
    };
    std::vector<Segment> segments_;
    double targetDuration_ = 0;
};

}  // namespace platform
