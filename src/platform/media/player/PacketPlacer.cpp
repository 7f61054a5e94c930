#include "platform/media/player/PacketPlacer.h"

#include "platform/media/player/MediaReader.h"
#include "platform/media/player/StreamTime.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>

namespace platform {

using streamtime::clockJumped;
using streamtime::kClockJumpBack;
using streamtime::packetTime;
using streamtime::shiftPacket;
using streamtime::timestampOf;

namespace {

// A stream's clock that jumps is looked at against the other's next packet, read ahead at most
// this far (the packets are held and read again first).
constexpr size_t kLookAheadPackets = 256;
// Sound placed afresh ahead of the picture on screen goes this far ahead of it: what is decoded
// ahead of the fill.
constexpr double kLevelLead = 0.5;

}  // namespace

void PacketPlacer::reset()
{
    for (auto& clock : clocks_) clock = PacketClock();
    firstPicture_ = NAN;
}

void PacketPlacer::notePicture()
{
    if (std::isnan(firstPicture_)) firstPicture_ = clocks_[0].last;
}

// A stream whose clock jumps while the other's runs on at the same place in the input is placed
// afresh against the other: its timestamps go on from where it ended. Where both jump (the
// recorder restarted), the spans take it up as they are decoded.
void PacketPlacer::place(AVPacket& packet)
{
    const MediaReader& reader = reader_;
    const int side = reader.sideOf(packet.stream_index);
    const int64_t ts = packetTime(packet);
    if (side < 0 || ts == AV_NOPTS_VALUE) return;
    const bool both = reader.videoStream_ >= 0 && reader.audioStream_ >= 0 && reader.decodeAudio_;
    PacketClock& own = clocks_[side];
    PacketClock& other = clocks_[1 - side];
    const AVStream& stream = *reader.format_->streams[packet.stream_index];
    const AVRational base = stream.time_base;
    // The other stream's clock is the timing stream's but for its wraps: it is taken on the near
    // side of it (the demuxer keeps each stream's own clock running on across a wrap).
    if (side != (reader.videoStream_ >= 0 ? 0 : 1))
        own.offset += streamtime::wrapsToward(streamtime::seconds(ts + own.offset, base),
                                              std::isnan(other.last) ? reader.startTime_.load() : other.last, stream);
    shiftPacket(packet, own.offset);
    double at = streamtime::seconds(ts + own.offset, base);
    // A gap in one stream alone (pictures that stop while the sound goes on) ends level with the
    // other at the same place; a jump leaves it apart from the other, where it was not before.
    const bool apart = both && !std::isnan(own.relation) && !std::isnan(other.last) &&
                       std::fabs(at - other.last) > kClockJumpBack &&
                       std::fabs(at - other.last - own.relation) > kClockJumpBack;
    const bool jumped = clockJumped(own.end, at);
    double by = NAN;
    if (jumped && !std::isnan(own.restartBy)) {
        by = own.restartBy;
    } else if (apart && jumped) {
        by = own.end - at;
        // Both restarted (a recorder restarted): the other goes on by as much where its own clock
        // restarts, so that played time runs on and the two keep their relation.
        if (nextJumps(1 - side)) other.restartBy = by;
    } else if (!both && !std::isnan(own.end) && at < own.end - kClockJumpBack) {
        by = own.end - at;   // a lone stream's clock that restarted
    }
    if (!std::isnan(by)) {
        const int64_t moved = timestampOf(by, base);
        own.offset += moved;
        own.restartBy = NAN;
        shiftPacket(packet, moved);
        at = streamtime::seconds(ts + own.offset, base);
    }
    const double duration = packet.duration > 0 ? streamtime::seconds(packet.duration, base)
                            : side == 0         ? 1.0 / reader.fps_
                                                : 0;
    own.end = at + duration;
    own.last = at;
    if (!std::isnan(other.last)) own.relation = at - other.last;
}

// Whether that stream's next packet (read ahead and held, to be read again first) jumps too.
bool PacketPlacer::nextJumps(int side)
{
    const int index = side == 0 ? reader_.videoStream_ : reader_.audioStream_;
    const PacketClock& clock = clocks_[side];
    std::deque<PacketPtr>& held = reader_.held_;
    for (size_t i = 0; i < kLookAheadPackets; ++i) {
        if (i == held.size()) {
            PacketPtr packet(av_packet_alloc());
            if (!packet) return false;
            if (reader_.readFrame(packet.get()) < 0) return false;   // met again by the next read
            held.push_back(std::move(packet));
        }
        const AVPacket& next = *held[i];
        const int64_t ts = packetTime(next);
        if (next.stream_index != index || ts == AV_NOPTS_VALUE) continue;
        const AVRational base = reader_.format_->streams[index]->time_base;
        return clockJumped(clock.end, streamtime::seconds(ts + clock.offset, base));
    }
    return false;
}

// The stream whose timestamps lie behind the other's at the place read, by more than a clock
// jump, is placed afresh: sound, a little ahead of the picture on screen (its time given), so that
// it goes on with the pictures as they play instead of waiting until they reach the place read;
// pictures, level with the sound there.
double PacketPlacer::levelLaggingStream(double shown)
{
    const MediaReader& reader = reader_;
    if (!reader.format_ || reader.videoStream_ < 0 || reader.audioStream_ < 0) return NAN;
    const double soundAhead = clocks_[1].last - clocks_[0].last;
    if (std::isnan(soundAhead) || std::fabs(soundAhead) <= kClockJumpBack) return NAN;
    const int side = soundAhead < 0 ? 1 : 0;
    PacketClock& behind = clocks_[side];
    // Before a picture is shown, the first one read is the one to come.
    if (!std::isnan(firstPicture_)) shown = std::max(shown, firstPicture_);
    // Sound placed afresh once stays apart from the pictures at the place read by the packets held.
    if (side == 1 && behind.last >= shown - kClockJumpBack) return NAN;
    const double by = side == 1 ? shown + kLevelLead - behind.last : std::fabs(soundAhead);
    const AVRational base = reader.format_->streams[side == 0 ? reader.videoStream_ : reader.audioStream_]->time_base;
    const int64_t moved = timestampOf(by, base);
    behind.offset += moved;
    behind.end += streamtime::seconds(moved, base);
    behind.last += streamtime::seconds(moved, base);
    behind.relation = NAN;
    return side == 1 ? shown : NAN;
}

}  // namespace platform
