#include "platform/media/player/TsLook.h"

#include "platform/media/player/StreamTime.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>

namespace platform {

using streamtime::kClockJumpBack;
using streamtime::packetTime;

namespace {

// A clock that restarts on the way (MPEG-TS, whose timestamps may start again) is looked for at
// this many places across the file and near its end; a restart between two places is narrowed
// down to this many bytes and then read through, at most this many packets. A place is read at
// most this many packets and bytes for a picture's time (slides come seconds apart).
constexpr int kPartProbes = 32;
constexpr int64_t kTailBytes[] = {256 << 10, 32 << 10};
constexpr int64_t kNarrowBytes = 256 << 10;
constexpr int kNarrowPackets = 4096;
constexpr int kProbePackets = 8192;
constexpr int64_t kProbeBytes = 1 << 20;

constexpr size_t kMostParts = TsParts::kMostParts;
using Probe = TsLook::Probe;
using Read = TsLook::Read;

Read readAt(Read::Kind kind, int64_t byte)
{
    Read read;
    read.kind = kind;
    read.byte = byte;
    return read;
}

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
            if (const int got = av_read_frame(format_, packet); got < 0) {
                failed_ = failed_ || got != AVERROR_EOF;
                break;
            }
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

    bool at(int64_t byte, Probe* probe) { return seek(byte) && read(probe); }

    // Whether the input failed on the way (stopped, a seek refused, a read failed before its end).
    bool failed() const { return failed_; }

    // The input's reader was told to stop (the pane is leaving): no place is read after.
    bool stopped() const
    {
        const AVIOInterruptCB& interrupt = format_->interrupt_callback;
        return interrupt.callback && interrupt.callback(interrupt.opaque);
    }

    // Where the stream's last packet from that byte on ends (false: none there).
    bool lastEnd(int64_t byte, Probe* last)
    {
        if (!seek(byte)) return false;
        Probe next;
        bool found = false;
        for (int i = 0; i < kProbePackets && read(&next); ++i) {
            *last = next;
            found = true;
        }
        return found;
    }

    // Between two places whose clock went back (before, then after), read through: the last
    // packet before a restart and the first after it.
    bool findRestart(Probe before, Probe after, Probe* last, Probe* first)
    {
        if (!seek(before.pos)) return false;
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
    bool seek(int64_t byte)
    {
        failed_ = failed_ || stopped() || av_seek_frame(format_, -1, byte, AVSEEK_FLAG_BYTE) < 0;
        return !failed_;
    }

    AVFormatContext* format_;
    int index_;
    double pictureLength_;
    bool failed_ = false;
};

bool wentBack(const Probe& after, const Probe& before) { return after.at < before.at - kClockJumpBack; }

// Two places whose clock went back: one restart or more lie between them.
struct Span {
    Probe before, after;
    // Narrowed down as far as its places allow.
    bool narrow = false;
    // The restarts found in it, each the last packet before and the first after.
    std::vector<std::pair<Probe, Probe>> restarts;
    bool open = true;
};

// Each wide span is cut at places spread across it, as many in all as the inputs read at once.
std::vector<Read> narrowingRound(const std::vector<Span*>& wide, int width)
{
    std::vector<Read> reads;
    const int cuts = std::max(1, width / static_cast<int>(wide.size()));
    for (const Span* span : wide)
        for (int c = 1; c <= cuts; ++c)
            reads.push_back(readAt(Read::Kind::Place,
                                   span->before.pos + (span->after.pos - span->before.pos) * c / (cuts + 1)));
    return reads;
}

// Within one part the decoding times only grow: a place at or past before's time is still in its
// part, one below it past a restart.
void narrow(Span& span, const Read* cuts, int count)
{
    bool moved = false;
    for (int c = 0; c < count; ++c) {
        const Probe& middle = cuts[c].got;
        if (!cuts[c].found || middle.pos <= span.before.pos || middle.pos >= span.after.pos) continue;
        moved = true;
        if (middle.at >= span.before.at) {
            span.before = middle;
        } else {
            span.after = middle;
            break;
        }
    }
    if (!moved) span.narrow = true;
}

}  // namespace

bool TsLook::seekable(AVFormatContext* format)
{
    const AVInputFormat* kind = format->iformat;
    return kind && (kind->flags & AVFMT_TS_DISCONT) && !(kind->flags & AVFMT_NO_BYTE_SEEK) && format->pb &&
           (format->pb->seekable & AVIO_SEEKABLE_NORMAL) && avio_size(format->pb) > 0;
}

void TsLook::read(AVFormatContext* format, int timingStream, double pictureLength, Read& read)
{
    Prober prober(format, timingStream, pictureLength);
    switch (read.kind) {
    case Read::Kind::Place: read.found = prober.at(read.byte, &read.got); break;
    case Read::Kind::LastEnd: read.found = prober.lastEnd(read.byte, &read.got); break;
    case Read::Kind::Restart: read.found = prober.findRestart(read.before, read.after, &read.got, &read.first); break;
    case Read::Kind::Next: read.found = prober.read(&read.got); break;
    }
    read.failed = prober.failed();
}

// A clock that starts again on the way makes a lesson of parts; they are found by the timing
// stream's clock at places across the file, and near its end: a clock there below the last
// place's (the container's end is the last part's) has restarted after that place.
std::vector<TsParts::Part> TsLook::look(int64_t size, int width, const Round& round)
{
    // A place the input failed at may hold what was not found there (a part's start, the clock
    // of a whole stretch): a look with such a hole tells nothing rather than a map that leaves a
    // part out, and reading and seeks learn the parts instead.
    auto failed = [](const std::vector<Read>& reads) {
        return std::any_of(reads.begin(), reads.end(), [](const Read& read) { return read.failed; });
    };
    std::vector<Read> reads;
    for (int k = 0; k < kPartProbes; ++k) reads.push_back(readAt(Read::Kind::Place, size / kPartProbes * k));
    for (int64_t tail : kTailBytes) reads.push_back(readAt(Read::Kind::Place, std::max<int64_t>(0, size - tail)));
    // The container's end is the latest clock read near the end of the file, which may be an
    // earlier part's: the last part ends where its last packet does.
    reads.push_back(readAt(Read::Kind::LastEnd, std::max<int64_t>(0, size - kTailBytes[1])));
    round(reads);
    if (failed(reads)) return {};
    std::vector<Probe> places;
    for (size_t r = 0; r + 1 < reads.size(); ++r)
        if (reads[r].found && (places.empty() || reads[r].got.pos > places.back().pos)) places.push_back(reads[r].got);
    if (places.empty()) return {};
    const double lastEnd = reads.back().found ? reads.back().got.end : NAN;

    std::vector<Span> spans;
    for (size_t k = 0; k + 1 < places.size(); ++k)
        if (wentBack(places[k + 1], places[k])) {
            Span span;
            span.before = places[k];
            span.after = places[k + 1];
            spans.push_back(span);
        }
    size_t parts = 1;
    for (;;) {
        std::vector<Span*> open, wide;
        for (Span& span : spans)
            if (span.open && parts < kMostParts) open.push_back(&span);
        if (open.empty()) break;
        for (Span* span : open)
            if (!span->narrow && span->after.pos - span->before.pos > kNarrowBytes) wide.push_back(span);
        if (!wide.empty()) {
            reads = narrowingRound(wide, width);
            round(reads);
            if (failed(reads)) return {};
            const int cuts = static_cast<int>(reads.size() / wide.size());
            for (size_t s = 0; s < wide.size(); ++s) narrow(*wide[s], &reads[s * static_cast<size_t>(cuts)], cuts);
            continue;
        }
        reads.clear();
        for (const Span* span : open) {
            Read through;
            through.kind = Read::Kind::Restart;
            through.before = span->before;
            through.after = span->after;
            reads.push_back(through);
        }
        round(reads);
        if (failed(reads)) return {};
        for (size_t s = 0; s < open.size() && parts < kMostParts; ++s) {
            Span& span = *open[s];
            span.open = reads[s].found;
            if (!reads[s].found) continue;
            span.restarts.emplace_back(reads[s].got, reads[s].first);
            ++parts;
            // Another restart may lie between this one and the span's end.
            span.before = reads[s].first;
            span.narrow = false;
            span.open = wentBack(span.after, span.before);
        }
    }

    std::vector<TsParts::Part> found{TsParts::Part{0, places.front().at}};
    for (const Span& span : spans)
        for (const auto& [last, first] : span.restarts) {
            if (found.size() >= kMostParts) break;
            found.back().rawEnd = last.end;
            found.push_back(TsParts::Part{first.pos, first.at});
        }
    found.back().rawEnd = lastEnd;
    return found;
}

}  // namespace platform
