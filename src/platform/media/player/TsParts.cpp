#include "platform/media/player/TsParts.h"

#include "platform/media/player/StreamTime.h"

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
// this many places across the file and near its end; a restart between two places is narrowed
// down by halves to this many bytes and then read through, at most this many packets. A place
// is read at most this many packets and bytes for a picture's time (slides come seconds apart).
// A lesson holds at most so many parts.
constexpr int kPartProbes = 32;
constexpr int64_t kTailBytes[] = {256 << 10, 32 << 10};
constexpr int64_t kNarrowBytes = 64 << 10;
constexpr int kNarrowPackets = 4096;
constexpr int kProbePackets = 8192;
constexpr int64_t kProbeBytes = 1 << 20;
constexpr size_t kMostParts = 64;
// A restart the look found and one learnt while reading are the same when this close.
constexpr int64_t kSameRestartBytes = 64 << 10;

struct Probe {
    int64_t pos = -1;
    double at = 0;
    double end = 0;
};

// Reads an input's timing stream at places: where a packet lies and when it is decoded.
class Prober {
public:
    Prober(AVFormatContext* format, int index, double pictureLength)
        : format_(format), index_(index), pictureLength_(pictureLength)
    {
    }

    // The next packet of the stream with a decoding time; false at the end, or when none comes
    // within the packets a place is read for.
    bool read(Probe* probe)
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
            probe->end =
                probe->at + (packet->duration > 0 ? streamtime::seconds(packet->duration, base) : pictureLength_);
            found = true;
            break;
        }
        av_packet_free(&packet);
        return found;
    }

    bool at(int64_t byte, Probe* probe)
    {
        return !stopped() && av_seek_frame(format_, -1, byte, AVSEEK_FLAG_BYTE) >= 0 && read(probe);
    }

    // The input's reader was told to stop (the pane is leaving): no place is read after.
    bool stopped() const
    {
        const AVIOInterruptCB& interrupt = format_->interrupt_callback;
        return interrupt.callback && interrupt.callback(interrupt.opaque);
    }

    // Where the stream's last packet from that byte on ends (NaN: none there).
    double lastEnd(int64_t byte)
    {
        double end = NAN;
        if (stopped() || av_seek_frame(format_, -1, byte, AVSEEK_FLAG_BYTE) < 0) return end;
        Probe next;
        for (int i = 0; i < kProbePackets && read(&next); ++i) end = next.end;
        return end;
    }

    // Between two places whose clock went back (before, then after), the last packet before a
    // restart and the first after it.
    bool findRestart(Probe before, Probe after, Probe* last, Probe* first)
    {
        // Within one part the decoding times only grow: a place at or past before's time is still
        // in its part, one below it past a restart.
        while (after.pos - before.pos > kNarrowBytes) {
            Probe middle;
            if (!at(before.pos + (after.pos - before.pos) / 2, &middle) || middle.pos <= before.pos ||
                middle.pos >= after.pos)
                break;
            (middle.at >= before.at ? before : after) = middle;
        }
        if (stopped() || av_seek_frame(format_, -1, before.pos, AVSEEK_FLAG_BYTE) < 0) return false;
        Probe previous = before, next;
        for (int i = 0; i < kNarrowPackets && read(&next) && next.pos <= after.pos; ++i) {
            if (next.at < previous.at - kClockJumpBack) {
                *last = previous;
                *first = next;
                return true;
            }
            previous = next;
        }
        return false;
    }

private:
    AVFormatContext* format_;
    int index_;
    double pictureLength_;
};

bool seekableTs(AVFormatContext* format)
{
    const AVInputFormat* kind = format->iformat;
    return kind && (kind->flags & AVFMT_TS_DISCONT) && !(kind->flags & AVFMT_NO_BYTE_SEEK) && format->pb &&
           (format->pb->seekable & AVIO_SEEKABLE_NORMAL) && avio_size(format->pb) > 0;
}

}  // namespace

void TsParts::begin(AVFormatContext* format, int timingSide, double rawStart, double rawEnd)
{
    clear();
    containerRawEnd_ = rawEnd;
    tracked_ = seekableTs(format);
    if (!tracked_) return;
    timingSide_ = timingSide;
    parts_.push_back(Part{0, rawStart, rawEnd});
}

// The last part's shift, less what the container's end lies past the last part's (the latest
// clock near the end of the file may be an earlier part's).
double TsParts::addedDuration() const
{
    if (parts_.empty()) return 0;
    const Part& last = parts_.back();
    const double early = last.rawEnd < containerRawEnd_ - kClockJumpBack ? last.rawEnd - containerRawEnd_ : 0;
    return last.shift + early;
}

void TsParts::clear()
{
    tracked_ = false;
    parts_.clear();
    restart();
}

// A clock that starts again on the way makes a lesson of parts; they are found by the timing
// stream's clock at places across the file, and near its end: a clock there below the last
// place's (the container's end is the last part's) has restarted after that place.
std::vector<TsParts::Part> TsParts::look(AVFormatContext* format, int timingStream, double pictureLength)
{
    if (!seekableTs(format)) return {};
    const int64_t size = avio_size(format->pb);
    Prober prober(format, timingStream, pictureLength);
    std::vector<Probe> places;
    auto addPlace = [&](int64_t byte) {
        Probe place;
        if (prober.at(byte, &place) && (places.empty() || place.pos > places.back().pos)) places.push_back(place);
    };
    for (int k = 0; k < kPartProbes; ++k) addPlace(size / kPartProbes * k);
    for (int64_t tail : kTailBytes) addPlace(std::max<int64_t>(0, size - tail));
    av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE);
    if (places.empty()) return {};
    std::vector<Part> found{Part{0, places.front().at}};
    for (size_t k = 0; k + 1 < places.size(); ++k) {
        Probe before = places[k];
        while (found.size() < kMostParts && places[k + 1].at < before.at - kClockJumpBack) {
            Probe last, first;
            if (!prober.findRestart(before, places[k + 1], &last, &first)) break;
            found.back().rawEnd = last.end;
            found.push_back(Part{first.pos, first.at});
            before = first;
        }
    }
    // The container's end is the latest clock read near the end of the file, which may be an earlier
    // part's: the last part ends where its last packet does.
    found.back().rawEnd = prober.lastEnd(std::max<int64_t>(0, size - kTailBytes[1]));
    av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE);
    return found;
}

bool TsParts::clockAt(AVFormatContext* format, int timingStream, int64_t byte, int64_t* pos, double* at)
{
    Prober prober(format, timingStream, 0);
    Probe place;
    if (!prober.at(byte, &place)) return false;
    *pos = place.pos;
    *at = place.at;
    return true;
}

bool TsParts::restartBetween(AVFormatContext* format, int timingStream, double pictureLength, int64_t before,
                             int64_t after, int64_t* byte, double* rawStart, double* endBefore)
{
    Prober prober(format, timingStream, pictureLength);
    Probe from, to, last, first;
    if (!prober.at(before, &from) || !prober.at(after, &to) || to.pos <= from.pos ||
        !prober.findRestart(from, to, &last, &first))
        return false;
    *byte = first.pos;
    *rawStart = first.at;
    *endBefore = last.end;
    return true;
}

bool TsParts::learn(int64_t byte, double rawStart, double endBefore)
{
    if (!tracked_ || parts_.empty() || parts_.size() >= kMostParts) return false;
    const size_t within = partAtByte(byte);
    auto same = [&](size_t p) {
        return p < parts_.size() && std::llabs(parts_[p].byteStart - byte) <= kSameRestartBytes &&
               std::fabs(parts_[p].rawStart - rawStart) < kClockJumpBack;
    };
    if (same(within) || same(within + 1)) return false;
    learnRestart(within, byte, rawStart, endBefore);
    return true;
}

// The look's restarts join those learnt: each part ends where the next begins, as read (learnt)
// or as the look saw it, and the shifts run on from the first part. A part a seek's estimate
// placed gives way to the look's: from there on packets move as the lesson's real times put them.
void TsParts::take(const std::vector<Part>& found)
{
    if (!tracked_ || found.empty()) return;
    std::vector<Part> joined;
    for (const Part& part : parts_)
        if (!part.estimated) joined.push_back(part);
    const int64_t byteOf[2] = {
        streamPart_[0] >= 0 ? parts_[static_cast<size_t>(streamPart_[0])].byteStart : -1,
        streamPart_[1] >= 0 ? parts_[static_cast<size_t>(streamPart_[1])].byteStart : -1,
    };
    for (size_t j = 1; j < found.size() && joined.size() < kMostParts; ++j) {
        const Part& restart = found[j];
        auto same = std::find_if(joined.begin(), joined.end(), [&](const Part& part) {
            return std::llabs(part.byteStart - restart.byteStart) <= kSameRestartBytes &&
                   std::fabs(part.rawStart - restart.rawStart) < kClockJumpBack;
        });
        if (same != joined.end()) continue;
        auto at = std::upper_bound(joined.begin(), joined.end(), restart.byteStart,
                                   [](int64_t byte, const Part& part) { return byte < part.byteStart; });
        joined.insert(at, Part{restart.byteStart, restart.rawStart, NAN});
    }
    // A part not read to its end ends as the look's part around its end does.
    for (size_t p = 0; p < joined.size(); ++p) {
        if (joined[p].seenEnd) continue;
        const int64_t endByte = p + 1 < joined.size() ? joined[p + 1].byteStart - 1 : INT64_MAX;
        size_t j = 0;
        while (j + 1 < found.size() && found[j + 1].byteStart <= endByte) ++j;
        if (!std::isnan(found[j].rawEnd)) joined[p].rawEnd = found[j].rawEnd;
    }
    parts_ = std::move(joined);
    for (int side : {0, 1})
        if (byteOf[side] >= 0) streamPart_[side] = static_cast<int>(partAtByte(byteOf[side]));
    chainShifts(1);
}

// Each part goes on from where the one before ended (one placed by an estimate, where that put it).
void TsParts::chainShifts(size_t from)
{
    for (size_t p = std::max<size_t>(from, 1); p < parts_.size(); ++p)
        if (!parts_[p].assumed) parts_[p].shift = parts_[p - 1].rawEnd + parts_[p - 1].shift - parts_[p].rawStart;
}

double TsParts::shiftAt(int64_t byte) const { return parts_.empty() ? 0 : parts_[partAtByte(byte)].shift; }

void TsParts::assume(int64_t byte, double rawStart, double shift)
{
    if (!tracked_ || parts_.size() >= kMostParts) return;
    const size_t within = partAtByte(byte);
    if (parts_[within].byteStart == byte) return;
    // The part before keeps what is known of it: the estimate only places what is read from here.
    Part next{byte, rawStart, parts_[within].rawEnd, shift, parts_[within].seenEnd, true, true};
    parts_.insert(parts_.begin() + static_cast<std::ptrdiff_t>(within) + 1, next);
    for (int& own : streamPart_)
        if (own > static_cast<int>(within)) ++own;
}

bool TsParts::assumedAt(int64_t byte) const { return !parts_.empty() && parts_[partAtByte(byte)].estimated; }

// The timing stream's clock went back within a part: a restart the look did not see (or not yet).
// The part ends where the clock stood; the new one runs to where the part was known to end.
void TsParts::learnRestart(size_t within, int64_t byte, double at, double endBefore)
{
    if (parts_.size() >= kMostParts) return;
    // Learnt beyond a part placed by an estimate, it is placed by that estimate too.
    Part next{byte, at, parts_[within].rawEnd, 0, parts_[within].seenEnd, false, parts_[within].estimated};
    parts_[within].rawEnd = endBefore;
    parts_[within].seenEnd = true;
    parts_.insert(parts_.begin() + static_cast<std::ptrdiff_t>(within) + 1, next);
    for (int& own : streamPart_)
        if (own > static_cast<int>(within)) ++own;
    chainShifts(within + 1);
}

size_t TsParts::partAtByte(int64_t byte) const
{
    size_t lies = 0;
    while (lies + 1 < parts_.size() && byte >= parts_[lies + 1].byteStart) ++lies;
    return lies;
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
bool TsParts::place(AVPacket& packet, int side, AVRational base)
{
    if (!tracked_ || parts_.empty() || side < 0 || packet.pos < 0) return false;
    const size_t lies = partAtByte(packet.pos);
    int& own = streamPart_[side];
    const int before = own;
    const int64_t ts = packetTime(packet);
    if (ts != AV_NOPTS_VALUE) {
        const double at = streamtime::seconds(ts, base);
        const double endBefore = streamRawEnd_[side];
        if (own < 0 || (static_cast<int>(lies) > own && clockJumped(endBefore, at))) {
            own = static_cast<int>(lies);
        } else if (side == timingSide_ && at < endBefore - kClockJumpBack && static_cast<int>(lies) == own) {
            learnRestart(lies, packet.pos, at, endBefore);
            own = static_cast<int>(lies) + 1;
        }
        streamRawEnd_[side] = at + (packet.duration > 0 ? streamtime::seconds(packet.duration, base) : 0);
    } else if (own < 0) {
        own = static_cast<int>(lies);
    }
    streamtime::shiftPacket(packet, streamtime::timestampOf(parts_[static_cast<size_t>(own)].shift, base));
    return before >= 0 && own != before;
}

// The input's end was read: the last part ends where the timing stream's last packet did, when
// the stream was in that part.
void TsParts::readToTheEnd()
{
    const int own = streamPart_[timingSide_];
    if (!tracked_ || parts_.empty() || own != static_cast<int>(parts_.size()) - 1 ||
        std::isnan(streamRawEnd_[timingSide_]))
        return;
    parts_.back().rawEnd = streamRawEnd_[timingSide_];
    parts_.back().seenEnd = true;
}

// What a seek's estimate placed was for reading on from there alone: the next seek estimates
// again (or goes by what was read, or by the look's parts).
void TsParts::restart()
{
    std::erase_if(parts_, [](const Part& part) { return part.estimated; });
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
    place.rawStart = part.rawStart;
    place.rawEnd = part.rawEnd;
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
