#include "platform/media/player/DecodingSide.h"

#include "platform/base/RunLoop.h"
#include "platform/media/player/MediaDecoder.h"
#include "platform/media/player/PlayerEngine.h"

#include <algorithm>
#include <limits>

namespace platform {

namespace {

// Decoded pictures waiting to be shown (a 1080p one is some 3 MB): the buffer's seconds are
// held as packets. Sound is decoded at least this far ahead, so the fill never waits on a
// picture the decoding side has not yet made room for.
constexpr size_t kQueuedPictures = 4;
constexpr double kQueuedSound = 0.3;
// Whatever a stream holds, the decoded sound queued stays within 2 s and 1 MB (some 2.7 s of
// 48 kHz stereo), or where pictures last longer (slides, whose codec may hold one back), within
// two pictures' time and as many bytes in proportion: decoding waits once it holds three
// quarters of that, and sound decoded beyond it (no picture queued while one is due) pushes the
// oldest held sound out. With the four pictures (at most some 33 MB at the pixel cap), that
// bounds what a pane holds decoded.
constexpr double kMostQueuedSound = 2.0;
constexpr size_t kMostQueuedSoundBytes = 1 << 20;
constexpr double kSoundQueueFull = 0.75;
constexpr double kNothingDelivered = DecodingSide::kNothingDelivered;

}  // namespace

void DecodingSide::decodePackets()
{
    PacketQueue::Entry entry;
    while (e_.usable() && wantsFrames()) {
        if (drainingEnd()) {
            if (pictureRoom() == 0) break;
            drainOn();
            continue;
        }
        if (picturesLeftInCodec() && pictureRoom() > 0) {
            fileFrames(e_.decoder_->drainPictures(pictureRoom()), e_.seekRequest_.serial());
            continue;
        }
        if (!e_.packets_.take(&entry, passedOver())) break;
        if (afterTake_) afterTake_();
        // Packets of a seek since overtaken by another are dropped, not decoded.
        if (entry.serial == e_.seekRequest_.serial()) fileEntry(entry);
        e_.packets_.takenFiled();
        entry = PacketQueue::Entry();
    }
    e_.decoding_ = false;
    if (e_.usable() && decodable()) e_.asyncDecode();
    // A read that failed is taken up by the engine's next tick, not at once: an input that fails
    // each time it is taken up (a server that ignores ranges) would otherwise keep both sides
    // handing it to each other without pause.
    if (e_.readingSide_.wantsPackets() && !e_.decoder_->readFailed()) e_.asyncRead();
}

// The sound queued is over that share of its bound.
bool DecodingSide::soundOver(double share) const
{
    const double scale = std::max(1.0, 2 * pictureDuration_.load() / kMostQueuedSound) * share;
    return e_.audioFrames_.duration() > kMostQueuedSound * scale ||
           static_cast<double>(e_.audioFrames_.bytes()) > static_cast<double>(kMostQueuedSoundBytes) * scale;
}

// Decoded pictures stay within their bound, and decoded sound within its own: with the sound
// queue full (three quarters of its bound), only pictures are decoded, the sound's packets waiting
// in the queue; with the pictures' full, only the sound when it runs low. Either wait ends as the
// pane plays the queued frames. Once no picture can come, a full sound queue waits for the fill;
// unless no picture is queued while one is due (or the fill holds its sound back for it): that
// wait would be for good, so decoding goes on and the oldest held sound makes room (fileFrames).
bool DecodingSide::wantsFrames() const
{
    if (e_.stillSerial_ != 0) return true;
    if (!e_.playing_) return false;
    const bool soundFull = soundOver(kSoundQueueFull);
    if (!e_.countsVideo()) return !soundFull && e_.audioFrames_.duration() < kQueuedSound;
    // No picture can come: the pane plays the sound on as it comes, so a full queue waits for it,
    // unless the clock has passed it.
    if (soundFull && !picturesToCome()) return e_.tailPassedSound_;
    return e_.videoFrames_.size() < kQueuedPictures ||
           (e_.audioEnabled_ && e_.hasAudio() && !soundFull && e_.audioFrames_.duration() < kQueuedSound);
}

// A picture packet is queued, or the input or the codecs may still bring one.
bool DecodingSide::picturesToCome() const
{
    return !e_.decoder_->isEOF() || e_.packets_.packetsOf(PacketQueue::Stream::Pictures) > 0 ||
           e_.decoder_->picturesToDrain() || drainingEnd();
}

// The input's end is queued with only sound before it: the pictures the video codec holds are
// taken now, not after all that sound (more than its queue holds, when it runs ahead of them).
bool DecodingSide::picturesLeftInCodec() const
{
    return e_.countsVideo() && e_.packets_.serial() == e_.seekRequest_.serial() && e_.packets_.soundAloneBeforeEnd() &&
           e_.decoder_->picturesToDrain();
}

// Every picture of the input is decoded: the input's end of the current seek is reached (its
// marker queued with only sound before it, or taken) and the codecs hold none.
bool DecodingSide::picturesOver() const
{
    const int serial = e_.seekRequest_.serial();
    const bool ended = endSerial_ == serial || (e_.packets_.serial() == serial && e_.packets_.soundAloneBeforeEnd());
    return e_.decoder_->isEOF() && ended && !e_.decoder_->picturesToDrain() && !drainingEnd();
}

// The codecs are giving back what they held at the input's end of the current seek.
bool DecodingSide::drainingEnd() const { return drainSerial_ >= 0 && drainSerial_ == e_.seekRequest_.serial(); }

size_t DecodingSide::pictureRoom() const
{
    if (!e_.countsVideo()) return std::numeric_limits<size_t>::max();
    const size_t queued = e_.videoFrames_.size();
    return queued < kQueuedPictures ? kQueuedPictures - queued : 0;
}

// At the input's end the codecs give back what they hold (frame threads keep a picture each),
// the pictures only as far as their queue has room.
void DecodingSide::drainOn()
{
    const int serial = drainSerial_;
    fileFrames(e_.decoder_->drainDecoders(pictureRoom()), serial);
    if (e_.decoder_->picturesHeld()) return;
    drainSerial_ = -1;
    endSerial_ = serial;
    answerStill(serial);
}

// The stream whose packets the decoding side leaves in the queue for now (Other: none, all are
// taken in the order read).
PacketQueue::Stream DecodingSide::passedOver() const
{
    if (e_.stillSerial_ != 0 || !e_.countsVideo()) return PacketQueue::Stream::Other;
    if (e_.videoFrames_.size() >= kQueuedPictures) return PacketQueue::Stream::Pictures;
    if (e_.packets_.bytes() >= e_.mostPacketBytes_) return PacketQueue::Stream::Other;
    return soundOver(kSoundQueueFull) && picturesToCome() ? PacketQueue::Stream::Sound : PacketQueue::Stream::Other;
}

// Frames are wanted and the queue holds a packet to make them from.
bool DecodingSide::decodable() const
{
    if (!wantsFrames()) return false;
    if (drainingEnd()) return pictureRoom() > 0;
    return e_.packets_.canTake(passedOver()) || (pictureRoom() > 0 && picturesLeftInCodec());
}

void DecodingSide::fileEntry(PacketQueue::Entry& entry)
{
    switch (entry.kind) {
    case PacketQueue::Kind::Packet: fileFrames(e_.decoder_->decode(entry.packet.get()), entry.serial); break;
    case PacketQueue::Kind::Restart:
        delivered_ = kNothingDelivered;
        e_.decoder_->restartDecoding(entry.dropUpTo);
        break;
    case PacketQueue::Kind::Resume:
        fileFrames(e_.decoder_->drainDecoders(), entry.serial);
        e_.decoder_->restartDecoding(delivered_);
        break;
    case PacketQueue::Kind::End:
        drainSerial_ = entry.serial;
        drainOn();
        break;
    case PacketQueue::Kind::Pause: answerStill(entry.serial); break;
    }
}

void DecodingSide::fileFrames(const std::vector<MovieFrameRef>& frames, int serial)
{
    const bool video = e_.countsVideo();
    const bool sound = e_.hasAudio() && (!video || e_.audioEnabled_);
    for (const auto& frame : frames) {
        if (frame->type == MovieFrameType::Video && video) {
            pictureDuration_ = frame->duration;
            if (e_.videoFrames_.push(frame, serial)) delivered_ = std::max(delivered_, frame->position);
        } else if (frame->type == MovieFrameType::Audio && sound) {
            if (e_.audioFrames_.push(frame, serial) && !video) delivered_ = std::max(delivered_, frame->position);
        } else if (frame->type == MovieFrameType::Artwork && !video) {
            std::lock_guard lock(e_.artworkMutex_);
            e_.artworkFrame_ = std::static_pointer_cast<ArtworkFrame>(frame);
        }
    }
    while (soundOver(1)) e_.audioFrames_.pop();
    if (e_.stillSerial_ == serial && !(video ? e_.videoFrames_.empty() : e_.audioFrames_.empty())) answerStill(serial);
}

// The paused seek of this serial has its still picture (or the input has nothing more).
void DecodingSide::answerStill(int serial)
{
    int waiting = serial;
    if (serial == 0 || !e_.stillSerial_.compare_exchange_strong(waiting, 0)) return;
    std::weak_ptr<PlayerEngine> weak = e_.weak_from_this();
    RunLoop::main().post([weak, serial] {
        if (auto self = weak.lock()) self->showStill(serial);
    });
}

}  // namespace platform
