#include "platform/media/player/ReadingSide.h"

#include "platform/base/RunLoop.h"
#include "platform/media/player/MediaDecoder.h"
#include "platform/media/player/PlayerEngine.h"

#include <cmath>

namespace platform {

void ReadingSide::readPackets()
{
    bool failed = false;
    while (e_.usable()) {
        if (auto seek = e_.seekRequest_.take()) carryOut(*seek);
        if (!wantsPackets()) break;
        if (e_.decoder_->readFailed()) takeUpAfterReadError();
        PacketQueue::Entry entry;
        const int serial = e_.packets_.serial();
        MediaDecoder::ReadResult read = e_.decoder_->readPacket(&entry);
        if (read == MediaDecoder::ReadResult::Packet) {
            entry.serial = serial;
            e_.packets_.put(std::move(entry));
            // Streams apart by more than the queue holds: the one behind is placed afresh.
            if (e_.packets_.bytes() >= e_.mostPacketBytes_) levelLaggingStream();
        } else if (read != MediaDecoder::ReadResult::Skipped) {
            // The end, or a failed read taken up again by the next task: what was read is all.
            putMarker(read == MediaDecoder::ReadResult::End ? PacketQueue::Kind::End : PacketQueue::Kind::Pause,
                      serial);
            failed = read == MediaDecoder::ReadResult::Failed;
            e_.asyncDecode();
            break;
        }
        e_.asyncDecode();
    }
    e_.reading_ = false;
    // A seek or a play that came as the task ended found it still marked running.
    if (e_.usable() && (e_.seekRequest_.waiting() || (!failed && wantsPackets()))) e_.asyncRead();
}

bool ReadingSide::wantsPackets() const
{
    if (!e_.usable() || e_.decoder_->isEOF()) return false;
    if (e_.stillSerial_ != 0) return true;
    if (!e_.playing_) return false;
    // At least one counted packet waits, whatever the maximum (0 after a memory warning); while
    // buffering, reading goes on until more than the minimum is there, which ends it.
    if (e_.packets_.duration() <= 0) return true;
    if (e_.packets_.bytes() >= e_.mostPacketBytes_) return false;
    // Sound behind its pictures is read on to, its pictures waiting as packets (a pane that plays
    // no sound has none to read on to).
    if (e_.audioEnabled_ && e_.hasAudio() && e_.decodingSide_.passedOver() == PacketQueue::Stream::Pictures &&
        e_.packets_.packetsOf(PacketQueue::Stream::Sound) == 0)
        return true;
    // A sum of packets' seconds a rounding short of the maximum has reached it: reading stops
    // within one packet past the maximum, never two.
    const double buffered = e_.bufferedDuration();
    return buffered < e_.maxBufferedDuration_ - PlayerEngine::kClockSlack ||
           (e_.buffered_ && buffered <= e_.minBufferedDuration_);
}

// Sound placed afresh against the picture on screen plays on with it: the clock goes there, and a
// picture that stood from the sound's start before it stands no longer than its own time.
void ReadingSide::levelLaggingStream()
{
    const double at = e_.decoder_->levelLaggingStream(e_.moviePosition_);
    if (std::isnan(at)) return;

    std::weak_ptr<PlayerEngine> weak = e_.weak_from_this();
    RunLoop::main().post([weak, at] {
        if (auto self = weak.lock()) self->soundPlacedAfresh(at);
    });
}

void ReadingSide::carryOut(const SeekRequest::Target& seek)
{
    e_.packets_.flush(seek.serial);
    seeking_ = true;
    e_.decoder_->seekInput(seek.position);
    seeking_ = false;
    const double landed = e_.decoder_->position();
    putMarker(PacketQueue::Kind::Restart, seek.serial, seek.dropUpTo);
    if (e_.playAfterSerial_ != seek.serial) return;
    std::weak_ptr<PlayerEngine> weak = e_.weak_from_this();
    RunLoop::main().post([weak, serial = seek.serial, landed] {
        if (auto self = weak.lock()) self->seekLanded(serial, landed);
    });
}

// A read failed before the end (a dropped connection): the input goes back to where reading
// stopped, and the decoding side, having given back what its codecs held, goes on after it.
void ReadingSide::takeUpAfterReadError()
{
    e_.decoder_->seekInput(e_.decoder_->readPosition());
    putMarker(PacketQueue::Kind::Resume, e_.packets_.serial());
}

void ReadingSide::putMarker(PacketQueue::Kind kind, int serial, double dropUpTo)
{
    PacketQueue::Entry marker;
    marker.kind = kind;
    marker.serial = serial;
    marker.dropUpTo = dropUpTo;
    e_.packets_.put(std::move(marker));
}


}  // namespace platform
