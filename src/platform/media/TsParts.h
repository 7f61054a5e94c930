#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

struct AVFormatContext;
struct AVPacket;
struct AVRational;

namespace platform {

// The parts of an MPEG-TS lesson whose clock restarted on the way (a recorder restarted): where
// each starts in the file and in its own clock, and how far its packets move so that played time
// runs on across the restarts. Without parts a lesson's clock runs plainly and nothing moves.
//
// Used by the reading side, on its thread.
class TsParts {
public:
    // Looks for restarts of the timing stream's clock across a seekable MPEG-TS (any other input
    // has none to find); reading goes back to the file's start after. pictureLength: how long a
    // packet without a duration lasts (a picture's, or 0 for sound).
    void find(AVFormatContext* format, int timingStream, double pictureLength);
    void clear() { parts_.clear(); }
    bool any() const { return !parts_.empty(); }
    // How much longer the lesson plays than its container's clock runs from its start to its end.
    double addedDuration() const { return parts_.empty() ? 0 : parts_.back().shift; }

    // Moves a packet of the pictures (side 0) or the sound (1) by its part's shift.
    void place(AVPacket& packet, int side, AVRational base);
    // Reading starts again elsewhere: each stream takes the part of the first packet it reads.
    void restart();

    // Where a played position lies by bytes: its part's bytes (up to partEnd, the next part's
    // start, or end, the file's), the target on the part's own clock and how far into the part
    // it lies, and the part's bytes a second.
    struct Place {
        int64_t byteStart = 0;
        int64_t partEnd = INT64_MAX;
        int64_t end = 0;
        double target = 0;
        double into = 0;
        double bytesASecond = 0;
        int64_t byteAt(double seconds) const;
    };
    Place placeOf(double position, int64_t fileSize) const;

private:
    // Each starts at a byte, its timing stream's clock running from rawStart to rawEnd.
    struct Part {
        int64_t byteStart = 0;
        double rawStart = 0;
        double rawEnd = NAN;
        double shift = 0;
    };
    struct Probe {
        int64_t pos = -1;
        double at = 0;
        double end = 0;
    };
    bool readProbe(Probe* probe);
    bool probeAt(int64_t byte, Probe* probe);
    bool findRestart(Probe before, Probe after, Probe* last, Probe* first);
    std::vector<Part> partsOf(int64_t size);
    size_t partAt(double position) const;

    AVFormatContext* format_ = nullptr;   // while looking
    int index_ = -1;
    double pictureLength_ = 0;
    std::vector<Part> parts_;
    // Each stream's part, and where its last packet ended by its own clock (a stream moves on to
    // the next part when its clock restarts).
    int streamPart_[2] = {-1, -1};
    double streamRawEnd_[2] = {NAN, NAN};
};

}  // namespace platform
