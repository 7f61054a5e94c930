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
// runs on across the restarts. A restart is learnt as the packets are read (the timing stream's
// clock goes back within a part), and from a look across the file (taken beside the reading, on
// an input of its own), whichever comes first; a lesson without one plays as it is.
//
// Used by the reading side, on its thread; the look runs on any.
class TsParts {
public:
    // Each starts at a byte, its timing stream's clock running from rawStart to rawEnd (seenEnd:
    // read to its end, else as the look or the container gives it); its packets move by shift.
    struct Part {
        int64_t byteStart = 0;
        double rawStart = 0;
        double rawEnd = NAN;
        double shift = 0;
        bool seenEnd = false;
        // Placed by a seek's estimate (a restart lies before it, unseen): its shift is the
        // estimate's. Estimated: it or a part before it was, so it lasts until the next seek.
        bool assumed = false;
        bool estimated = false;
    };

    // Parts are kept for a seekable MPEG-TS (any other input has none): one to begin with, the
    // timing stream's (pictures: side 0, sound: 1) clock running from rawStart to rawEnd at the
    // input's end (NaN: unknown).
    void begin(AVFormatContext* format, int timingSide, double rawStart, double rawEnd);
    void clear();
    bool tracked() const { return tracked_; }
    bool any() const { return parts_.size() > 1; }
    // How much longer the lesson plays than its container's clock runs from its start to its end.
    double addedDuration() const;

    // The look: the parts of the input, from its timing stream's clock at places across it and at
    // its end (bounded whatever its length; a part shorter than the places' spacing may be missed,
    // and is learnt when read). Reading goes back to the input's start after. pictureLength: how
    // long a packet without a duration lasts (a picture's, or 0 for sound). Empty when none is found.
    static std::vector<Part> look(AVFormatContext* format, int timingStream, double pictureLength);
    // Takes what a look found beside the parts learnt so far (reading has gone on from the start).
    void take(const std::vector<Part>& found);

    // The timing stream's clock at the first of its packets from that byte on (a place read as the
    // look reads one): *pos, *at; false when none comes there.
    static bool clockAt(AVFormatContext* format, int timingStream, int64_t byte, int64_t* pos, double* at);
    // Between two bytes whose clocks went back (before, then after), the restart: where the first
    // packet after it lies and its clock (*byte, *rawStart), and where the clock before it ended
    // (*endBefore); false when none is found there. The input is left anywhere.
    static bool restartBetween(AVFormatContext* format, int timingStream, double pictureLength, int64_t before,
                               int64_t after, int64_t* byte, double* rawStart, double* endBefore);
    // A restart found elsewhere than in the packets read (a seek's search of the bytes) is learnt
    // as one met while reading; false when it was known.
    bool learn(int64_t byte, double rawStart, double endBefore);

    // Moves a packet of the pictures (side 0) or the sound (1) by its part's shift; true when the
    // stream went on into another part here.
    bool place(AVPacket& packet, int side, AVRational base);
    // Reading starts again elsewhere: each stream takes the part of the first packet it reads, and
    // the parts a seek's estimate placed are forgotten.
    void restart();
    // Reading has reached the input's end.
    void readToTheEnd();
    // How far packets at that byte move (its part's shift).
    double shiftAt(int64_t byte) const;
    // A seek landed at that byte, its timing stream's clock there at rawStart, behind what was
    // read before it: a restart lies between, unseen. From there packets move by shift (as the
    // seek's estimate places the byte) until the next seek; it is never taken as known.
    void assume(int64_t byte, double rawStart, double shift);
    // Whether packets at that byte are placed by a seek's estimate.
    bool assumedAt(int64_t byte) const;

    // Where a played position lies by bytes: its part's bytes (up to partEnd, the next part's
    // start, or end, the file's), the target on the part's own clock and how far into the part
    // it lies, the part's clock from its start to its end, and its bytes a second.
    struct Place {
        int64_t byteStart = 0;
        int64_t partEnd = INT64_MAX;
        int64_t end = 0;
        double target = 0;
        double into = 0;
        double rawStart = 0;
        double rawEnd = NAN;
        double bytesASecond = 0;
        int64_t byteAt(double seconds) const;
    };
    Place placeOf(double position, int64_t fileSize) const;

private:
    size_t partAt(double position) const;
    size_t partAtByte(int64_t byte) const;
    void learnRestart(size_t within, int64_t byte, double at, double endBefore);
    void chainShifts(size_t from);

    bool tracked_ = false;
    int timingSide_ = 0;
    double containerRawEnd_ = NAN;
    std::vector<Part> parts_;
    // Each stream's part, and where its last packet ended by its own clock (a stream moves on to
    // the next part when its clock restarts).
    int streamPart_[2] = {-1, -1};
    double streamRawEnd_[2] = {NAN, NAN};
};

}  // namespace platform
