#include "platform/media/player/HlsRestarts.h"

#include "platform/media/player/DecryptingInput.h"
#include "platform/media/player/HlsPlaylist.h"
#include "platform/media/player/Mp4Boxes.h"
#include "platform/media/player/PesStamp.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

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
// A part's first picture is decoded at the part's start, give or take a rounding of its clock.
constexpr double kSetupSlack = 0.01;

// The header of a sound or picture PES that starts in this packet, and how many of its bytes the
// packet holds; null when none starts there.
uint8_t* pesHeader(uint8_t* packet, size_t* room)
{
    uint8_t* found = pes::header(packet, room);
    return found && (pes::isSound(found[3]) || pes::isPictures(found[3])) ? found : nullptr;
}

// The address the HLS reader asks for, as the playlist names it (a seek's playlist names local
// files as such; an encrypted segment is asked for through the decryption's own scheme).
std::string asListed(std::string address)
{
    for (const char* decrypted : {"crypto+", "crypto:"})
        if (address.rfind(decrypted, 0) == 0) address.erase(0, std::strlen(decrypted));
    return address.rfind("file:", 0) == 0 && address.find("://") == std::string::npos ? address.substr(5) : address;
}

int64_t offsetOf(const std::optional<HlsPlaylist::Range>& range) { return range ? range->offset : 0; }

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
    int64_t left = INT64_MAX;   // bytes of the input still to be read (its range's)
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

    // The next block of the input, within its range.
    int readBlock()
    {
        block.resize(static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(kBlock), left)));
        const int got = block.empty() ? 0 : avio_read(input, block.data(), static_cast<int>(block.size()));
        if (got > 0) left -= got;
        return got;
    }

    int read(uint8_t* buffer, int size)
    {
        if (served == block.size()) {
            const int got = readBlock();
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
            const int got = readBlock();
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
        // A decrypted segment's context is no library input: the one it read is.
        AVIOContext* encrypted = DecryptingInput::unwrap(reader->input);
        avio_close(encrypted ? encrypted : reader->input);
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
    handlers_.clear();
    readingTimescales_.clear();
    pictureSetups_.clear();
    partStarts_.clear();
}


bool HlsRestarts::read(const std::string& text, const std::string& address, int64_t firstStamp)
{
    clear();
    const HlsPlaylist playlist = HlsPlaylist::read(text, address);
    if (!playlist.headed || !playlist.finished) return false;
    std::map<Place, Segment> later;
    std::map<Place, int> inits;
    std::map<int, double> starts;
    double elapsed = 0;
    int part = 0;
    for (const HlsPlaylist::Segment& each : playlist.segments) {
        if (each.restart) ++part;
        if (each.mapListed) {
            if (each.map->uri.empty()) return false;
            // An init section belongs to the part of the segment after it.
            inits[{each.map->uri, offsetOf(each.map->range)}] = part;
        }
        if (part > 0) {
            const int64_t start = firstStamp + std::llround(elapsed * kClockRate);
            later[{each.uri, offsetOf(each.range)}] = Segment{part, start};
            starts.emplace(part, static_cast<double>(start) / kClockRate);
        }
        elapsed += each.duration;
    }
    if (later.empty()) return false;
    std::lock_guard lock(mutex_);
    segments_ = std::move(later);
    fragmented_ = !inits.empty();
    inits_ = std::move(inits);
    partStarts_ = std::move(starts);
    return true;
}

AVIOContext* HlsRestarts::wrap(AVIOContext* input, const std::string& address, Range range)
{
    std::lock_guard lock(mutex_);
    const Place place{asListed(address), range.offset};
    auto segment = segments_.find(place);
    auto init = inits_.find(place);
    if (!input || (segment == segments_.end() && init == inits_.end())) return input;
    // The reader moves an input opened at the file's start to the range itself, through the wrapper:
    // the wrapper reads from there and stands there from the first.
    if (range.skip && range.offset > 0 && avio_seek(input, range.offset, SEEK_SET) < 0) return input;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBuffer));
    if (!buffer) return input;
    auto* reader = new Reader;
    reader->owner = this;
    reader->input = input;
    if (range.length >= 0) reader->left = range.length;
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
            [this, part](std::string& moov) { learnTracks(part, moov); },
            [this, part, start](std::string& moof) {
                Mp4Boxes::retime(
                    moof, [&](uint32_t track, uint64_t time) { return fragmentTime(part, start, track, time); },
                    [&](uint32_t track) { return readingScale(part, track); });
            });
    }
    reader->context = avio_alloc_context(buffer, kBuffer, 0, reader, &Reader::readThunk, nullptr, nullptr);
    if (!reader->context) {
        av_free(buffer);
        delete reader;
        return input;
    }
    reader->context->seekable = 0;
    if (range.skip) reader->context->pos = range.offset;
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

// A part's init section: its tracks' own timescales are learnt, and it is read in the reading's
// (a lesson opened afresh from this part takes its tracks from it, as the first reading did).
void HlsRestarts::learnTracks(int part, std::string& moov)
{
    std::lock_guard lock(mutex_);
    timescales_[part] = Mp4Boxes::timescales(moov);
    handlers_[part] = Mp4Boxes::handlers(moov);
    pictureSetups_[part] = Mp4Boxes::pictureSetup(moov);
    Mp4Boxes::retimeMovie(moov, [&](uint32_t track) { return readingTimescale(part, track); });
}

void HlsRestarts::setReadingTimescales(uint32_t pictures, uint32_t sound)
{
    std::lock_guard lock(mutex_);
    readingTimescales_.clear();
    if (pictures) readingTimescales_["vide"] = pictures;
    if (sound) readingTimescales_["soun"] = sound;
}

// A track's timescale as the part's own init section gives it (else any other part's; 0: none).
uint32_t HlsRestarts::ownTimescale(int part, uint32_t track) const
{
    uint32_t timescale = 0;
    for (const auto& [each, scales] : timescales_) {
        auto found = scales.find(track);
        if (found != scales.end() && (timescale == 0 || each == part)) timescale = found->second;
    }
    return timescale;
}

// The timescale the reading keeps for a part's track (0: unknown).
uint32_t HlsRestarts::readingTimescale(int part, uint32_t track) const
{
    auto handlers = handlers_.find(part);
    if (handlers == handlers_.end()) return 0;
    auto handler = handlers->second.find(track);
    if (handler == handlers->second.end()) return 0;
    auto reading = readingTimescales_.find(handler->second);
    return reading == readingTimescales_.end() ? 0 : reading->second;
}

// What a part's times in its track's own timescale are multiplied by to be read right.
double HlsRestarts::readingScale(int part, uint32_t track)
{
    std::lock_guard lock(mutex_);
    const uint32_t own = ownTimescale(part, track);
    const uint32_t reading = readingTimescale(part, track);
    return own == 0 || reading == 0 ? 1 : static_cast<double>(reading) / own;
}

// A later part's fragment: its decode time moves by as much (in seconds) as puts the first
// fragment read of the part where the playlist's durations put its segment, reckoned in the part's
// own timescale and given in the one the reading keeps.
uint64_t HlsRestarts::fragmentTime(int part, int64_t start, uint32_t track, uint64_t time)
{
    std::lock_guard lock(mutex_);
    if (part == 0) return time;
    const uint32_t timescale = ownTimescale(part, track);
    if (timescale == 0) return time;
    const uint32_t reading = readingTimescale(part, track);
    const double readAt = reading == 0 ? timescale : reading;
    auto known = fragmentShifts_.find(part);
    const double shift = known != fragmentShifts_.end()
                             ? known->second
                             : fragmentShifts_[part] = static_cast<double>(start) / kClockRate -
                                                       static_cast<double>(time) / timescale;
    const double moved = (static_cast<double>(time) / timescale + shift) * readAt;
    return moved <= 0 ? 0 : static_cast<uint64_t>(std::llround(moved));
}

std::string HlsRestarts::pictureSetupAt(double seconds)
{
    std::lock_guard lock(mutex_);
    int part = 0;
    for (const auto& [each, start] : partStarts_)
        if (seconds >= start - kSetupSlack) part = each;
    auto setup = pictureSetups_.find(part);
    return setup == pictureSetups_.end() ? std::string() : setup->second;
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
