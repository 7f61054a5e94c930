#include "platform/media/TsParts.h"

#include "platform/media/StreamTime.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>

namespace platform {

using streamtime::clockJumped;
using streamtime::kClockJumpBack;
using streamtime::kSameInstant;
using streamtime::packetTime;

namespace {

// A clock that restarts on the way (MPEG-TS, whose timestamps may start again) is looked for at
// this many places across the file and at its tail; a restart between two places is narrowed
// down by halves to this many bytes and then read through, at most this many packets. A place
// is read at most this many packets and bytes for a picture's time (slides come seconds apart).
// A lesson holds at most so many parts.
constexpr int kPartProbes = 32;
constexpr int64_t kTailBytes = 256 << 10;
constexpr int64_t kNarrowBytes = 64 << 10;
constexpr int kNarrowPackets = 4096;
constexpr int kProbePackets = 8192;
constexpr int64_t kProbeBytes = 1 << 20;
constexpr size_t kMostParts = 64;

}  // namespace

// A clock that starts again on the way makes a lesson of parts; they are found by the timing
// stream's clock at places across the file (so work is bounded whatever its length: a part
// shorter than the places' spacing may be missed), and reading goes back to the start after.
void TsParts::find(AVFormatContext* format, int timingStream, double pictureLength)
{
    parts_.clear();
    const AVInputFormat* kind = format->iformat;
    if (!kind || !(kind->flags & AVFMT_TS_DISCONT) || (kind->flags & AVFMT_NO_BYTE_SEEK) || !format->pb ||
        !(format->pb->seekable & AVIO_SEEKABLE_NORMAL))
        return;
    const int64_t size = avio_size(format->pb);
    if (size <= 0) return;
    format_ = format;
    index_ = timingStream;
    pictureLength_ = pictureLength;
    std::vector<Part> found = partsOf(size);
    format_ = nullptr;
    av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE);
    if (found.size() < 2) return;
    // Each part goes on from where the one before ended.
    for (size_t p = 1; p < found.size(); ++p)
        found[p].shift = found[p - 1].rawEnd + found[p - 1].shift - found[p].rawStart;
    if (format->duration != AV_NOPTS_VALUE && format->start_time != AV_NOPTS_VALUE)
        found.back().rawEnd = static_cast<double>(format->start_time + format->duration) / AV_TIME_BASE;
    parts_ = std::move(found);
}

// The next packet of the stream with a decoding time: where it lies and when it is decoded;
// false at the end, or when none comes within the packets a place is read for.
bool TsParts::readProbe(Probe* probe)
{
    AVPacket* packet = av_packet_alloc();
    if (!packet) return false;
    bool found = false;
    const int64_t from = avio_tell(format_->pb);
    for (int i = 0; i < kProbePackets && avio_tell(format_->pb) - from <= kProbeBytes; ++i) {
        av_packet_unref(packet);
        if (av_read_frame(format_, packet) < 0) break;
        const int64_t ts = packetTime(*packet);
        if (packet->stream_index != index_ || ts == AV_NOPTS_VALUE || packet->pos < 0) continue;
        const AVRational base = format_->streams[index_]->time_base;
        probe->pos = packet->pos;
        probe->at = streamtime::seconds(ts, base);
        probe->end = probe->at + (packet->duration > 0 ? streamtime::seconds(packet->duration, base) : pictureLength_);
        found = true;
        break;
    }
    av_packet_free(&packet);
    return found;
}

bool TsParts::probeAt(int64_t byte, Probe* probe)
{
    return av_seek_frame(format_, -1, byte, AVSEEK_FLAG_BYTE) >= 0 && readProbe(probe);
}

// Between two places whose clock went back (before, then after), the last packet before a
// restart and the first after it.
bool TsParts::findRestart(Probe before, Probe after, Probe* last, Probe* first)
{
    // Within one part the decoding times only grow: a place at or past before's time is still in
    // its part, one below it past a restart.
    while (after.pos - before.pos > kNarrowBytes) {
        Probe middle;
        if (!probeAt(before.pos + (after.pos - before.pos) / 2, &middle) || middle.pos <= before.pos ||
            middle.pos >= after.pos)
            break;
        (middle.at >= before.at ? before : after) = middle;
    }
    if (av_seek_frame(format_, -1, before.pos, AVSEEK_FLAG_BYTE) < 0) return false;
    Probe previous = before, next;
    for (int i = 0; i < kNarrowPackets && readProbe(&next) && next.pos <= after.pos; ++i) {
        if (next.at < previous.at - kClockJumpBack) {
            *last = previous;
            *first = next;
            return true;
        }
        previous = next;
    }
    return false;
}

std::vector<TsParts::Part> TsParts::partsOf(int64_t size)
{
    std::vector<Probe> places;
    for (int k = 0; k <= kPartProbes; ++k) {
        const int64_t byte = k < kPartProbes ? size / kPartProbes * k : std::max<int64_t>(0, size - kTailBytes);
        Probe place;
        if (probeAt(byte, &place) && (places.empty() || place.pos > places.back().pos)) places.push_back(place);
    }
    if (places.empty()) return {};
    std::vector<Part> found{Part{0, places.front().at}};
    for (size_t k = 0; k + 1 < places.size(); ++k) {
        Probe before = places[k];
        while (found.size() < kMostParts && places[k + 1].at < before.at - kClockJumpBack) {
            Probe last, first;
            if (!findRestart(before, places[k + 1], &last, &first)) break;
            found.back().rawEnd = last.end;
            found.push_back(Part{first.pos, first.at});
            before = first;
        }
    }
    return found;
}

// The part a played position lies in.
size_t TsParts::partAt(double position) const
{
    size_t p = 0;
    while (p + 1 < parts_.size() && position >= parts_[p + 1].rawStart + parts_[p + 1].shift - kSameInstant) ++p;
    return p;
}

// A stream is in the part its bytes lie in once its own clock has restarted: the other stream may
// restart a little before or after it in the file, and a stream whose clock runs on across the
// bytes of a restart (the pictures' alone) stays in its part.
void TsParts::place(AVPacket& packet, int side, AVRational base)
{
    if (parts_.empty() || side < 0 || packet.pos < 0) return;
    size_t lies = 0;
    while (lies + 1 < parts_.size() && packet.pos >= parts_[lies + 1].byteStart) ++lies;
    int& own = streamPart_[side];
    const int64_t ts = packetTime(packet);
    if (ts != AV_NOPTS_VALUE) {
        const double at = streamtime::seconds(ts, base);
        if (own < 0 || (static_cast<int>(lies) > own && clockJumped(streamRawEnd_[side], at))) own = static_cast<int>(lies);
        streamRawEnd_[side] = at + (packet.duration > 0 ? streamtime::seconds(packet.duration, base) : 0);
    } else if (own < 0) {
        own = static_cast<int>(lies);
    }
    streamtime::shiftPacket(packet, streamtime::timestampOf(parts_[static_cast<size_t>(own)].shift, base));
}

void TsParts::restart()
{
    streamPart_[0] = streamPart_[1] = -1;
    streamRawEnd_[0] = streamRawEnd_[1] = NAN;
}

// A time names one place only by its part: it lies in its part's bytes as it lies in the part's time.
TsParts::Place TsParts::placeOf(double position, int64_t fileSize) const
{
    Place place;
    if (parts_.empty()) return place;
    const size_t p = partAt(position);
    const Part& part = parts_[p];
    place.byteStart = part.byteStart;
    place.partEnd = p + 1 < parts_.size() ? parts_[p + 1].byteStart : INT64_MAX;
    place.end = p + 1 < parts_.size() ? place.partEnd : fileSize;
    place.target = position - part.shift;
    const double length = part.rawEnd - part.rawStart;
    place.bytesASecond = length > 0 ? static_cast<double>(place.end - part.byteStart) / length : 0;
    place.into = std::max(0.0, place.target - part.rawStart);
    return place;
}

int64_t TsParts::Place::byteAt(double seconds) const
{
    return std::min(end, byteStart + static_cast<int64_t>(seconds * bytesASecond));
}

}  // namespace platform
