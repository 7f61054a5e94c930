#pragma once

#include "platform/media/player/MovieFrame.h"
#include "platform/media/player/PacketQueue.h"

#include <atomic>
#include <functional>
#include <vector>

namespace platform {

class PlayerEngine;

// A player engine's decoding side (run on a serial queue of the engine's): takes the packets the
// reading side queued and files the frames the decoder makes of them, within the bounds of the
// decoded pictures and sound, giving back what the codecs hold at the input's end and answering
// a paused seek with its still picture.
class DecodingSide {
public:
    static constexpr double kNothingDelivered = -1e300;

    explicit DecodingSide(PlayerEngine& engine) : e_(engine) {}
    DecodingSide(const DecodingSide&) = delete;
    DecodingSide& operator=(const DecodingSide&) = delete;

    // Decodes until no more frames are wanted or nothing is queued to make them from.
    void decodePackets();
    // Frames are wanted and the queue holds a packet to make them from.
    bool decodable() const;
    // Every picture of the input is decoded.
    bool picturesOver() const;
    // The stream whose packets are left in the queue for now.
    PacketQueue::Stream passedOver() const;
    void fileFrames(const std::vector<MovieFrameRef>& frames, int serial);
    // The serial whose input end the decoding side has reached and emptied the codecs at.
    int endSerial() const { return endSerial_; }
    // Runs after each entry taken, before it is decoded (a test holds the side there).
    void setAfterTake(std::function<void()> hook) { afterTake_ = std::move(hook); }

private:
    bool soundOver(double share) const;
    bool wantsFrames() const;
    bool picturesToCome() const;
    bool picturesLeftInCodec() const;
    bool drainingEnd() const;
    size_t pictureRoom() const;
    void drainOn();
    void fileEntry(PacketQueue::Entry& entry);
    void answerStill(int serial);

    PlayerEngine& e_;
    std::atomic<int> endSerial_{-1};
    // The serial whose input end the codecs are still giving pictures back for (-1: none).
    std::atomic<int> drainSerial_{-1};
    std::function<void()> afterTake_;
    // Where the last counted frame filed is.
    double delivered_ = kNothingDelivered;
    // How long the latest picture decoded lasts.
    std::atomic<double> pictureDuration_{0};
};

}  // namespace platform
