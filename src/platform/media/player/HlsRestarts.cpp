#include "platform/media/player/HlsRestarts.h"

#include "platform/media/player/HlsPlaylist.h"
#include "platform/media/player/Mp4Boxes.h"
#include "platform/media/player/PesStamp.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

using pes::kClockRate;
using pes::kPacket;
using pes::kSync;
using pes::readStamp;
using pes::writeStamp;

// Whole packets read from the input at a time, and the wrapper's own buffer.
constexpr size_t kBlock = kPacket * 64;
constexpr int kBuffer = 32768;

// The header of a sound or picture PES that starts in this packet, and how many of its bytes the
// packet holds; null when none starts there.
uint8_t* pesHeader(uint8_t* packet, size_t* room)
{
    uint8_t* found = pes::header(packet, room);
    return found && (pes::isSound(found[3]) || pes::isPictures(found[3])) ? found : nullptr;
}

// The address the HLS reader asks for, as the playlist names it (a seek's playlist names local
// files as such).
std::string asListed(const std::string& address)
{
    return address.rfind("file:", 0) == 0 && address.find("://") == std::string::npos ? address.substr(5) : address;
}

}  // namespace

// Reads the input a block at a time: MPEG-TS of whole packets, each PES's timestamps moved by the
// part's shift (a segment that does not start on a packet is passed on as it is); fragmented MP4
// box by box, the tracks' timescales learnt from an init section and each fragment's decode time
// moved by the part's shift.
struct HlsRestarts::Reader {
    HlsRestarts* owner = nullptr;
    AVIOContext* input = nullptr;
    AVIOContext* context = nullptr;
    int part = 0;
    int64_t start = 0;
    std::vector<uint8_t> block;
    size_t served = 0;
    bool first = true;
    bool aligned = true;
    // Fragmented MP4: what is ready to go on, and whether the input has ended.
    std::unique_ptr<Mp4Boxes> boxes;
    std::string ready;
    bool ended = false;

    static int readThunk(void* opaque, uint8_t* buffer, int size)
    {
        auto* reader = static_cast<Reader*>(opaque);
        return reader->boxes ? reader->readBoxes(buffer, size) : reader->read(buffer, size);
    }

    int read(uint8_t* buffer, int size)
    {
        if (served == block.size()) {
            block.resize(kBlock);
            const int got = avio_read(input, block.data(), static_cast<int>(kBlock));
            if (got <= 0) {
                block.clear();
                served = 0;
                return got == 0 ? AVERROR_EOF : got;
            }
            block.resize(static_cast<size_t>(got));
            served = 0;
            if (first) aligned = block[0] == kSync;
            first = false;
            if (aligned) move();
        }
        return serve(block.data(), block.size(), buffer, size);
    }

    int readBoxes(uint8_t* buffer, int size)
    {
        while (served == ready.size()) {
            ready.clear();
            served = 0;
            if (ended) return AVERROR_EOF;
            block.resize(kBlock);
            const int got = avio_read(input, block.data(), static_cast<int>(kBlock));
            if (got <= 0) {
                ended = true;
                boxes->finish(&ready);
                if (ready.empty()) return got == 0 ? AVERROR_EOF : got;
            } else {
                boxes->feed(block.data(), static_cast<size_t>(got), &ready);
            }
        }
        return serve(reinterpret_cast<const uint8_t*>(ready.data()), ready.size(), buffer, size);
    }

    int serve(const uint8_t* from, size_t length, uint8_t* buffer, int size)
    {
        const size_t count = std::min(length - served, static_cast<size_t>(std::max(size, 0)));
        std::memcpy(buffer, from + served, count);
        served += count;
        return static_cast<int>(count);
    }

    void move()
    {
        for (size_t at = 0; at + kPacket <= block.size(); at += kPacket) {
            size_t room = 0;
            uint8_t* pes = pesHeader(block.data() + at, &room);
            if (!pes) continue;
            const int flags = pes[7] >> 6;
            if (!(flags & 0x2)) continue;
            const int64_t pts = readStamp(pes + 9);
            const int64_t shift = owner->shiftFor(part, start, pts);
            writeStamp(pes + 9, pts + shift);
            if (flags == 0x3 && room >= 19) writeStamp(pes + 14, readStamp(pes + 14) + shift);
        }
    }
};

HlsRestarts::~HlsRestarts()
{
    // Wrappers the reader did not close: their inputs go with them.
    for (Reader* reader : readers_) {
        AVIOContext* context = reader->context;
        av_freep(&context->buffer);
        avio_context_free(&context);
        avio_close(reader->input);
        delete reader;
    }
}

void HlsRestarts::clear()
{
    std::lock_guard lock(mutex_);
    segments_.clear();
    inits_.clear();
    shifts_.clear();
    timescales_.clear();
    fragmentShifts_.clear();
    fragmented_ = false;
}

bool HlsRestarts::read(const std::string& text, const std::string& address, int64_t firstStamp)
{
    clear();
    const HlsPlaylist playlist = HlsPlaylist::read(text, address);
    if (!playlist.headed || !playlist.finished) return false;
    std::map<std::string, Segment> later;
    std::map<std::string, int> inits;
    double elapsed = 0;
    int part = 0;
    for (const HlsPlaylist::Segment& each : playlist.segments) {
        // Ranges of a file and encrypted segments are not read here.
        if (each.range || (each.key && each.key->method != "NONE")) return false;
        if (each.restart) ++part;
        if (each.mapListed) {
            if (each.map->uri.empty() || each.map->range) return false;
            // An init section belongs to the part of the segment after it.
            inits[each.map->uri] = part;
        }
        if (part > 0) later[each.uri] = Segment{part, firstStamp + std::llround(elapsed * kClockRate)};
        elapsed += each.duration;
    }
    if (later.empty()) return false;
    std::lock_guard lock(mutex_);
    segments_ = std::move(later);
    fragmented_ = !inits.empty();
    inits_ = std::move(inits);
    return true;
}

AVIOContext* HlsRestarts::wrap(AVIOContext* input, const std::string& address)
{
    std::lock_guard lock(mutex_);
    const std::string listed = asListed(address);
    auto segment = segments_.find(listed);
    auto init = inits_.find(listed);
    if (!input || (segment == segments_.end() && init == inits_.end())) return input;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBuffer));
    if (!buffer) return input;
    auto* reader = new Reader;
    reader->owner = this;
    reader->input = input;
    if (segment != segments_.end()) {
        reader->part = segment->second.part;
        reader->start = segment->second.start;
    } else {
        reader->part = init->second;
    }
    if (fragmented_) {
        const int part = reader->part;
        const int64_t start = reader->start;
        reader->boxes = std::make_unique<Mp4Boxes>(
            [this, part](std::string& moov) { learnTimescales(part, Mp4Boxes::timescales(moov)); },
            [this, part, start](std::string& moof) {
                Mp4Boxes::retime(moof, [&](uint32_t track, uint64_t time) { return fragmentTime(part, start, track, time); });
            });
    }
    reader->context = avio_alloc_context(buffer, kBuffer, 0, reader, &Reader::readThunk, nullptr, nullptr);
    if (!reader->context) {
        av_free(buffer);
        delete reader;
        return input;
    }
    reader->context->seekable = 0;
    readers_.push_back(reader);
    return reader->context;
}

AVIOContext* HlsRestarts::unwrap(AVIOContext* context)
{
    std::lock_guard lock(mutex_);
    auto found = std::find_if(readers_.begin(), readers_.end(), [&](Reader* r) { return r->context == context; });
    if (found == readers_.end()) return nullptr;
    Reader* reader = *found;
    readers_.erase(found);
    AVIOContext* input = reader->input;
    av_freep(&context->buffer);
    avio_context_free(&context);
    delete reader;
    return input;
}

// A part's timestamps move by as much as puts the first packet read of it (from the first of its
// segments read) where the playlist's durations put that segment.
int64_t HlsRestarts::shiftFor(int part, int64_t start, int64_t stamp)
{
    std::lock_guard lock(mutex_);
    auto known = shifts_.find(part);
    if (known != shifts_.end()) return known->second;
    return shifts_[part] = start - stamp;
}

void HlsRestarts::learnTimescales(int part, std::map<uint32_t, uint32_t> timescales)
{
    std::lock_guard lock(mutex_);
    timescales_[part] = std::move(timescales);
}

// A later part's fragment: its decode time moves by as much (in seconds) as puts the first
// fragment read of the part where the playlist's durations put its segment. The tracks' timescales
// are the part's own init section's (else any other part's).
uint64_t HlsRestarts::fragmentTime(int part, int64_t start, uint32_t track, uint64_t time)
{
    std::lock_guard lock(mutex_);
    if (part == 0) return time;
    uint32_t timescale = 0;
    for (const auto& [each, scales] : timescales_) {
        auto found = scales.find(track);
        if (found != scales.end() && (timescale == 0 || each == part)) timescale = found->second;
    }
    if (timescale == 0) return time;
    auto known = fragmentShifts_.find(part);
    const double shift = known != fragmentShifts_.end()
                             ? known->second
                             : fragmentShifts_[part] = static_cast<double>(start) / kClockRate -
                                                       static_cast<double>(time) / timescale;
    const double moved = static_cast<double>(time) + shift * timescale;
    return moved <= 0 ? 0 : static_cast<uint64_t>(std::llround(moved));
}

std::string HlsRestarts::onlyVariant(const std::string& text, const std::string& address)
{
    const HlsPlaylist playlist = HlsPlaylist::read(text, address);
    return playlist.variantTags == 1 && playlist.variants.size() == 1 ? playlist.variants.front() : std::string();
}

std::string HlsRestarts::resolve(const std::string& uri, const std::string& base)
{
    return HlsPlaylist::resolve(uri, base);
}

}  // namespace platform
