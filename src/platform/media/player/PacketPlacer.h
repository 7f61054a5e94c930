#pragma once

#include <cmath>
#include <cstdint>

struct AVPacket;

namespace platform {

class MediaReader;

// Places the packets a reader reads on a clock that runs on: a stream whose clock jumps alone
// (the sound's recorder restarted, a capture of the pictures paused while the narration went on)
// goes on from where it ended, both restarted go on together, and a stream that lags the other at
// the place read is levelled with it.
class PacketPlacer {
public:
    explicit PacketPlacer(MediaReader& reader) : reader_(reader) {}
    PacketPlacer(const PacketPlacer&) = delete;
    PacketPlacer& operator=(const PacketPlacer&) = delete;

    // Reading starts afresh (an open, a seek): nothing placed yet.
    void reset();
    void place(AVPacket& packet);
    // The stream of that side went on into another part, restarted there: nothing of the other's
    // waits for it.
    void restartedInPart(int side) { clocks_[side].restartBy = NAN; }
    // The first picture read since the open or the last seek is the one just placed.
    void notePicture();
    // shown: the time of the picture on screen. The time the sound was placed at (NaN: none was).
    double levelLaggingStream(double shown);

private:
    // The reading side's view of each stream's packets (pictures, sound): where the last ended,
    // where it stood against the other's last, and what its timestamps are moved by.
    struct PacketClock {
        double end = NAN;
        double last = NAN;
        double relation = NAN;
        int64_t offset = 0;
        // The other stream restarted by this much here: so does this one where its clock restarts.
        double restartBy = NAN;
    };

    bool nextJumps(int side);

    MediaReader& reader_;
    PacketClock clocks_[2];
    // Where the first picture read since the open or the last seek lies (NaN: none yet).
    double firstPicture_ = NAN;
};

}  // namespace platform
