#pragma once

#include "platform/media/player/PacketQueue.h"
#include "platform/media/player/SeekRequest.h"

#include <atomic>

namespace platform {

class PlayerEngine;

// A player engine's reading side (run on a serial queue of the engine's): reads the input's
// packets into the packet queue until the buffer holds its seconds, carrying out a seek first
// whenever one waits, and marks in the queue where a seek restarts, a failed read resumes and the
// input ends.
class ReadingSide {
public:
    explicit ReadingSide(PlayerEngine& engine) : e_(engine) {}
    ReadingSide(const ReadingSide&) = delete;
    ReadingSide& operator=(const ReadingSide&) = delete;

    // Reads until the buffer holds its seconds (or the still picture of a paused seek is made).
    void readPackets();
    bool wantsPackets() const;
    // The input is being moved by a seek.
    bool seeking() const { return seeking_; }

private:
    void carryOut(const SeekRequest::Target& seek);
    void levelLaggingStream();
    void takeUpAfterReadError();
    void putMarker(PacketQueue::Kind kind, int serial, double dropUpTo = -1e300);

    PlayerEngine& e_;
    std::atomic<bool> seeking_{false};
};

}  // namespace platform
