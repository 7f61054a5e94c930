#pragma once

#include "platform/media/player/TsParts.h"

#include <cstdint>
#include <functional>
#include <vector>

struct AVFormatContext;

namespace platform {

// The look across a restarted MPEG-TS lesson: its timing stream's clock read at places across the
// file and near its end, and each restart between two places narrowed down and read through. The
// reads go in rounds, the reads of a round independent of each other, so that a look reading on
// several inputs at once waits for a few answers in a row whatever the lesson's length: one round
// for the places and the end (spread over the inputs), a round or two to narrow the restarts down
// (each round cuts every restart's span into as many pieces as there are inputs for it) and one to
// read them through.
class TsLook {
public:
    // Where the timing stream has a packet, when it is decoded and when it ends.
    struct Probe {
        int64_t pos = -1;
        double at = 0;
        double end = 0;
    };
    // One read of a round, its result in place.
    struct Read {
        enum class Kind { Place, LastEnd, Restart, Next };
        Kind kind = Kind::Place;
        // Place: the first packet from that byte on; LastEnd: where the last packet from it ends
        // (got.end).
        int64_t byte = 0;
        // Restart: between these two places, the last packet before it (got) and the first after.
        // Next: the first packet from where the input is.
        Probe before, after;
        bool found = false;
        // The input failed on the way (not its end): what was not found may lie there all the same.
        bool failed = false;
        Probe got;
        Probe first;
    };
    // Reads a round's reads, on one input or on several at once.
    using Round = std::function<void(std::vector<Read>&)>;

    // An MPEG-TS input that can be read at byte places (the only one a look is taken of).
    static bool seekable(AVFormatContext* format);
    // The parts of an input of that size, read in rounds; width: the inputs that read at once.
    // Empty when none is found.
    static std::vector<TsParts::Part> look(int64_t size, int width, const Round& round);
    // One read on an input's timing stream. pictureLength: how long a packet without a duration
    // lasts (a picture's, or 0 for sound).
    static void read(AVFormatContext* format, int timingStream, double pictureLength, Read& read);
};

}  // namespace platform
