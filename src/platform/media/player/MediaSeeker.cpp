#include "platform/media/player/MediaSeeker.h"

#include "platform/media/player/MediaReader.h"
#include "platform/media/player/StreamTime.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

using streamtime::kClockJumpBack;
using streamtime::kSameInstant;
using streamtime::packetTime;
using streamtime::timestampOf;

namespace {

// How often a seek goes further back for a keyframe, and how many packets it reads for one.
constexpr int kKeyframeSearches = 8;
constexpr int kKeyframeSearchPackets = 20000;
// Decoding runs ahead of presentation by a few frames where pictures are reordered (B-frames):
// a seek this far before the start time lands before the first keyframe's decoding time.
constexpr double kDecodingLead = 1;
// A seek into a part starts reading this many of the part's seconds before the target's byte
// (in proportion to the part's bytes), further back each time no keyframe at or before it came.
constexpr double kSeekLeadSeconds = 2;
constexpr int kPartSeekAttempts = 8;
// Past what was read of a lesson whose parts are not known, a clock further behind where the
// bytes place it than this share of the way there (and these seconds) has restarted on the way
// (nearer, the bytes a second only vary).
constexpr double kUnseenRestartShare = 0.1;
constexpr double kUnseenRestartLeast = 3;

// A landing whose clock lies further from where the map of parts places it than this share of its
// part's length (and these seconds) proves the map wrong there (nearer, the bytes a second only
// vary). The part's bytes are then searched for the time at most this many places, down to this
// many bytes, looking for a restart between them at most this many times (a clock that goes back
// by less than a restart does is none); the map is mended at most this many times a seek.
constexpr double kLandingShare = 0.1;
constexpr double kLandingLeast = 3;
constexpr int kSearchPlaces = 32;
constexpr int kMostRestartSearches = 4;
constexpr int64_t kSearchCloseBytes = 64 << 10;
constexpr int kMostMends = 8;

// A picture of an MPEG-TS comes out once the next one begins (its packet has no length): the sound
// handed out just before a keyframe may lie after it in the file (a second of it where a picture
// comes each second), and plays from it on. Held from a keyframe: the keyframe, then that sound
// (a packet without a byte of its own lies where the one before it did).
void holdFromKeyframe(std::deque<PacketPtr>& held, std::deque<PacketPtr>& before, PacketPtr keyframe, int sound)
{
    std::deque<PacketPtr> after;
    int64_t lies = -1;
    for (std::deque<PacketPtr>* read : {&held, &before})
        for (PacketPtr& packet : *read) {
            if (packet->stream_index != sound) continue;
            if (packet->pos >= 0) lies = packet->pos;
            if (keyframe->pos >= 0 && lies > keyframe->pos) after.push_back(std::move(packet));
        }
    held.clear();
    before.clear();
    held.push_back(std::move(keyframe));
    for (PacketPtr& packet : after) held.push_back(std::move(packet));
}

// Seeks the stream to the lowest target between the two times (seconds) that the demuxer takes,
// to the stream's tick; false when it takes not even the higher.
bool seekToLowestTaken(AVFormatContext* format, int index, double high, double low)
{
    const AVRational base = format->streams[index]->time_base;
    auto seek = [&](int64_t ts) { return av_seek_frame(format, index, ts, AVSEEK_FLAG_BACKWARD) >= 0; };
    int64_t taken = timestampOf(high, base), refused = timestampOf(low, base);
    if (!seek(taken)) return false;
    if (seek(refused)) return true;
    while (taken - refused > 1) {
        const int64_t middle = refused + (taken - refused) / 2;
        (seek(middle) ? taken : refused) = middle;
    }
    return seek(taken);
}

}  // namespace

void MediaSeeker::readSegments(const std::string& text, const std::string& url, double first)
{
    if (segments_.read(text, url)) segmentsStart_ = first;
}

void MediaSeeker::seekTo(double position)
{
    MediaReader& r = reader_;
    // Where a time lies in a lesson of parts is known once its parts are: up to where it was read,
    // as they were learnt; the start is its first byte, whatever they are.
    const bool fromStart = position <= r.earliestStart_ + kSameInstant;
    // Before the look's result a seek waits for it, back into what was read too: the parts read
    // so far may not be all of what lies there.
    if (!fromStart) r.takeLook(true);
    // Clamped as the pane clamps, by the duration told now (the look's, else the estimate).
    const double wanted = position;
    if (!fromStart) position = std::min(position, r.startTime_ + std::max(0.0, r.duration_ - 1));
    r.parts_.restart();
    // Past what was read of a lesson whose parts the look could not tell, a time lies in the
    // file's bytes as what was read lies in its bytes.
    if (!fromStart && r.parts_.tracked() && !r.look_.taken() && (position > r.furthestRead_ || !r.parts_.any()) &&
        r.furthestByte_ > 0) {
        seekByShare(position);
        return;
    }
    if (r.parts_.any() || (fromStart && r.look_.wanted())) {
        seekInParts(position, wanted, false);
        return;
    }
    // A lesson the look found one part in may hold restarts it did not see: where the clock read
    // at the landing proves it, the seek goes by the parts it learns.
    if (!fromStart && r.parts_.tracked() && r.look_.taken() && r.videoStream_ >= 0 &&
        seekInParts(position, wanted, true))
        return;
    if (segments_.any()) {
        seekBySegments(position);
        return;
    }
    int index = r.videoStream_ >= 0 ? r.videoStream_ : r.audioStream_;
    // To the start, every stream is read from its first packet: the seek goes by the sound
    // when it starts before the pictures (a demuxer moves the others to where that one lands),
    // and the sound before the first keyframe is kept.
    const bool soundFirst = fromStart && r.decodeAudio_ && r.audioStream_ >= 0 && r.videoStream_ >= 0 &&
                            r.earliestStart_ < r.startTime_ - kSameInstant;
    if (soundFirst) index = r.audioStream_;
    // HLS drops every packet up to the first of the seek's stream at or past its target by
    // decoding time, and refuses targets below the first it read: to the start it goes by the
    // pictures at the lowest target it takes, which keeps the first keyframe.
    if (fromStart && MediaReader::isHls(r.format_) && r.videoStream_ >= 0) {
        if (seekToLowestTaken(r.format_, r.videoStream_, r.startTime_, r.startTime_ - kDecodingLead))
            findKeyframeAtOrBefore(r.startTime_, true);
        return;
    }
    bool sought = seekStream(index, position);
    // A raw stream has no timestamps to seek by: its start is still its first byte.
    if (!sought && position <= r.startTime_) av_seek_frame(r.format_, -1, 0, AVSEEK_FLAG_BYTE);
    if (sought && r.videoStream_ >= 0) findKeyframeAtOrBefore(position, soundFirst);
}

// In a lesson of parts a time names one place only by its part: the seek goes by bytes, to where
// the target lies in its part's bytes as it lies in the part's time, and from somewhat before
// that reads on to the last keyframe at or before the target in that part (further back from
// where it began when none came before the target, down to the part's start). To the start,
// reading begins at the first byte, the sound before the first picture with it. Where the clock
// read at that byte proves the parts wrong, the seek learns the restart that lies unseen there and
// places the time again (wanted: the target before the duration told clamped it), or finds it in
// the part's bytes. onlyWhereMisplaced: a map of one part that the landing does not prove wrong
// leaves the seek to the caller (false).
bool MediaSeeker::seekInParts(double position, double wanted, bool onlyWhereMisplaced)
{
    MediaReader& r = reader_;
    const int64_t size = avio_size(r.format_->pb);
    TsParts::Place place = r.parts_.placeOf(position, size);
    if (position <= r.earliestStart_ + kSameInstant || r.videoStream_ < 0) {
        // Sound alone has no keyframes to look for.
        av_seek_frame(r.format_, -1, position <= r.earliestStart_ + kSameInstant ? 0 : place.byteAt(place.into),
                      AVSEEK_FLAG_BYTE);
        return true;
    }
    int64_t from = place.byteAt(std::max(0.0, place.into - kSeekLeadSeconds));
    Landing landing = checkLanding(place, &from);
    for (int mended = 0; landing == Landing::Learnt && mended < kMostMends; ++mended) {
        r.refreshDuration();
        position = std::min(wanted, r.startTime_ + std::max(0.0, r.duration_ - 1));
        place = r.parts_.placeOf(position, size);
        from = place.byteAt(std::max(0.0, place.into - kSeekLeadSeconds));
        landing = checkLanding(place, &from);
    }
    if (onlyWhereMisplaced && landing == Landing::Fits && !r.parts_.any()) return false;
    const AVRational base = r.format_->streams[r.videoStream_]->time_base;
    const int64_t found = from;
    double lead = kSeekLeadSeconds;
    for (int attempt = 0; attempt < kPartSeekAttempts; ++attempt, lead *= 2) {
        // Further back each time: from the byte a search found, by the part's bytes a second.
        const double back = lead - kSeekLeadSeconds;
        from = landing != Landing::Found ? place.byteAt(std::max(0.0, place.into - lead))
                                         : std::max(place.byteStart, found - static_cast<int64_t>(back * place.bytesASecond));
        r.held_.clear();
        if (av_seek_frame(r.format_, -1, from, AVSEEK_FLAG_BYTE) < 0) return true;
        double first = place.target + 1;
        // Before the part's first keyframe, that keyframe is where it starts.
        if (readToKeyframeHolding(base, place.target, &first, nullptr, place.partEnd) || from <= place.byteStart)
            return true;
    }
    return true;
}

// Whether the clock read at the byte the map places the seek's start at fits the map there: near
// the time it names (*from stays), or it proves the map wrong: a restart found between clocks read
// in the part's bytes is learnt, else the part's bytes are searched for the time (*from: the byte
// found; unknown: it stays, by the share of the bytes).
MediaSeeker::Landing MediaSeeker::checkLanding(const TsParts::Place& place, int64_t* from)
{
    MediaReader& r = reader_;
    ClockAt landed;
    if (!TsParts::clockAt(r.format_, r.videoStream_, *from, &landed.pos, &landed.at)) return Landing::Unknown;
    const double goal = std::max(place.rawStart, place.target - kSeekLeadSeconds);
    const double length = std::isnan(place.rawEnd) ? 0 : place.rawEnd - place.rawStart;
    const double slack = std::max(kLandingLeast, kLandingShare * length);
    if (std::fabs(landed.at - goal) <= slack && landed.pos < place.end) return Landing::Fits;
    return searchPart(place, goal, landed, from);
}

// Halves the part's bytes towards the goal's time (a clock at or before it, less than a second
// before, or a few bytes before the first clock past it). Within a part clocks only grow: one
// read below a clock read before it in the bytes has restarted between them.
MediaSeeker::Landing MediaSeeker::searchPart(const TsParts::Place& place, double goal, ClockAt landed, int64_t* from)
{
    MediaReader& r = reader_;
    std::vector<ClockAt> read{{place.byteStart, place.rawStart}};
    auto add = [&](ClockAt clock) -> size_t {
        auto at = std::upper_bound(read.begin(), read.end(), clock.pos,
                                   [](int64_t pos, const ClockAt& other) { return pos < other.pos; });
        const auto inserted = read.insert(at, clock);
        return static_cast<size_t>(inserted - read.begin());
    };
    size_t added = landed.pos > place.byteStart && landed.pos < place.end ? add(landed) : 0;
    int restartsLookedFor = 0;
    for (int places = 0; places < kSearchPlaces; ++places) {
        for (size_t left : {added - 1, added}) {
            if (added == 0 || left + 1 >= read.size() || read[left].at <= read[left + 1].at + kSameInstant ||
                ++restartsLookedFor > kMostRestartSearches)
                continue;
            int64_t byte = 0;
            double rawStart = 0, endBefore = 0;
            if (TsParts::restartBetween(r.format_, r.videoStream_, r.pictureLength_, read[left].pos,
                                        read[left + 1].pos, &byte, &rawStart, &endBefore) &&
                r.parts_.learn(byte, rawStart, endBefore))
                return Landing::Learnt;
        }
        size_t lo = 0;
        for (size_t i = 0; i < read.size(); ++i)
            if (read[i].at <= goal + kSameInstant) lo = i;
        const int64_t hi = lo + 1 < read.size() ? read[lo + 1].pos : place.end;
        *from = read[lo].pos;
        if (hi - read[lo].pos <= kSearchCloseBytes || goal - read[lo].at <= 1) return Landing::Found;
        ClockAt middle;
        if (!TsParts::clockAt(r.format_, r.videoStream_, read[lo].pos + (hi - read[lo].pos) / 2, &middle.pos,
                              &middle.at))
            return Landing::Found;
        if (middle.pos <= read[lo].pos || middle.pos >= hi) return Landing::Found;
        added = add(middle);
    }
    return Landing::Found;
}

// The byte that lies as far into the file as the time, at the bytes a second read so far; from a
// little before it, reading goes on to the last keyframe at or before the target (or the first
// after it). Where the pictures' clock read there lies far behind the estimate, a restart lies
// between, unseen, and the estimate places the clock; where it goes back on the way, the
// part read goes on from where the last ended.
void MediaSeeker::seekByShare(double position)
{
    MediaReader& r = reader_;
    std::deque<PacketPtr>& held = r.held_;
    const int64_t size = avio_size(r.format_->pb);
    const double bytesASecond = r.bytesASecond();
    if (bytesASecond <= 0 || size <= 0) return;
    const double into = std::max(0.0, position - r.startTime_ - kSeekLeadSeconds);
    const int64_t byte = std::min<int64_t>(size - 1, static_cast<int64_t>(into * bytesASecond));
    if (av_seek_frame(r.format_, -1, byte, AVSEEK_FLAG_BYTE) < 0) return;
    // Read past what was read at known times, it is placed by the estimate, not learnt.
    r.landedByShare_ = byte > r.furthestByte_;
    if (r.videoStream_ < 0) return;
    const AVRational base = r.format_->streams[r.videoStream_]->time_base;
    double shift = NAN, previous = NAN, keyAt = NAN;
    bool found = false;
    std::deque<PacketPtr> before;
    for (int packets = 0; packets < kKeyframeSearchPackets; ++packets) {
        PacketPtr packet(av_packet_alloc());
        if (!packet || r.readFrame(packet.get()) < 0) return;
        const int64_t ts = packetTime(*packet);
        if (packet->stream_index != r.videoStream_ || ts == AV_NOPTS_VALUE || packet->pos < 0) {
            (held.empty() ? before : held).push_back(std::move(packet));
            continue;
        }
        const double raw = streamtime::seconds(ts, base);
        if (std::isnan(shift)) {
            shift = r.parts_.shiftAt(packet->pos);
            const double estimate = position - kSeekLeadSeconds;
            const double slack = std::max(kUnseenRestartLeast, kUnseenRestartShare * (estimate - r.startTime_));
            if (packet->pos > r.furthestByte_ && raw + shift < estimate - slack) {
                shift = estimate - raw;
                r.parts_.assume(packet->pos, raw, shift);
            }
        } else if (raw < previous - kClockJumpBack) {
            // The target lies past the end of the part the byte lay in: the seek lands on its last
            // keyframe, and plays on from there.
            if (found) {
                r.landedAt_ = keyAt;
                held.push_back(std::move(packet));
                return;
            }
            shift += previous + r.pictureLength_ - raw;
            r.parts_.assume(packet->pos, raw, shift);
        }
        previous = raw;
        const double at = raw + shift;
        const bool key = packet->flags & AV_PKT_FLAG_KEY;
        if (key && at <= position + kSameInstant) {
            keyAt = at;
            holdFromKeyframe(held, before, std::move(packet), r.audioStream_);
            found = true;
            continue;
        }
        before.clear();
        if (held.empty() && !key) continue;   // not decodable before the first keyframe
        const bool past = at > position + kSameInstant;
        held.push_back(std::move(packet));
        if (past) return;
    }
}

// A lesson in fragmented MP4 segments is opened afresh from the segment that holds the time and
// read on to the last keyframe at or before it there (from the segment before when the first
// keyframe lies past it). To the start, reading begins with the first segment, sound and all.
void MediaSeeker::seekBySegments(double position)
{
    MediaReader& r = reader_;
    const bool fromStart = position <= r.earliestStart_ + kSameInstant;
    size_t segment = fromStart ? 0 : segments_.segmentAt(position - segmentsStart_);
    for (int attempt = 0; attempt < 2; ++attempt, --segment) {
        if (!reopenAt(segment)) {
            // Reading on from where the input was would play what the seek left.
            r.seekFoundNothing_ = true;
            return;
        }
        if (fromStart || r.videoStream_ < 0) return;
        double first = position + 1;
        if (readToKeyframe(r.format_->streams[r.videoStream_]->time_base, position, &first, false) || segment == 0)
            return;
    }
}

// The lesson opened afresh from that segment on, from a playlist of ours: its streams as before,
// its inputs opened through the reader's door, within the open's bounds. False, with the input as
// it was, when it cannot be.
bool MediaSeeker::reopenAt(size_t segment)
{
    MediaReader& r = reader_;
    r.held_.clear();
    AVFormatContext* fresh = r.door_.openOwnPlaylist(segments_.playlistFrom(segment), r.isNetwork());
    if (!fresh) return false;
    for (int index : {r.videoStream_, r.audioStream_, r.artworkStream_}) {
        if (index < 0) continue;
        const AVStream* was = r.format_->streams[index];
        if (static_cast<unsigned>(index) >= fresh->nb_streams ||
            fresh->streams[index]->codecpar->codec_type != was->codecpar->codec_type ||
            av_cmp_q(fresh->streams[index]->time_base, was->time_base) != 0) {
            r.door_.closeInput(&fresh);
            return false;
        }
    }
    for (unsigned i = 0; i < fresh->nb_streams; ++i)
        fresh->streams[i]->discard = i < r.format_->nb_streams ? r.format_->streams[i]->discard : AVDISCARD_ALL;
    std::swap(r.format_, fresh);
    r.door_.watchRedirects(r.format_, r.path_);
    r.door_.closeInput(&fresh);
    return true;
}

// One seek by the timing stream: the demuxer moves every stream with it.
bool MediaSeeker::seekStream(int index, double position)
{
    AVFormatContext* format = reader_.format_;
    return av_seek_frame(format, index, timestampOf(position, format->streams[index]->time_base),
                         AVSEEK_FLAG_BACKWARD) >= 0;
}

// Demuxers land in different places: a container with an index on the keyframe at or before
// the target, MPEG-TS on whatever packet lies before it, HLS at the start of a segment. From
// where it landed, reading goes forward to the last keyframe at or before the target; when the
// first keyframe it meets lies past the target, the seek goes further back, down to before the
// start time (with B-frames the first keyframe is decoded before the first picture's time).
void MediaSeeker::findKeyframeAtOrBefore(double target, bool keepSound)
{
    MediaReader& r = reader_;
    AVRational base = r.format_->streams[r.videoStream_]->time_base;
    const double lowest = r.startTime_ - kDecodingLead;
    double from = target;
    double step = 1;
    for (int attempt = 0; attempt < kKeyframeSearches; ++attempt) {
        // Reading that ends before a keyframe (a target past the last one) goes back too.
        double found = target + 1;
        if (readToKeyframe(base, target, &found, keepSound) || from <= lowest) return;
        r.held_.clear();
        from = std::max(lowest, std::min(from, found) - step);
        step *= 2;
        if (!seekStream(r.videoStream_, from)) return;
    }
}

// Reads to the last video keyframe at or before the target and holds it with what follows it,
// up to the first picture past the target; true when there is one. Otherwise holds the first
// keyframe read (its time in *first), if any. Sound read before the first keyframe is held
// ahead of it when asked for.
bool MediaSeeker::readToKeyframe(AVRational base, double target, double* first, bool keepSound)
{
    std::deque<PacketPtr> sound;
    bool found = readToKeyframeHolding(base, target, first, keepSound ? &sound : nullptr);
    while (!sound.empty()) {
        reader_.held_.push_front(std::move(sound.back()));
        sound.pop_back();
    }
    return found;
}

bool MediaSeeker::readToKeyframeHolding(AVRational base, double target, double* first, std::deque<PacketPtr>* sound,
                                        int64_t partEnd)
{
    MediaReader& r = reader_;
    std::deque<PacketPtr>& held = r.held_;
    bool found = false;
    std::deque<PacketPtr> before;
    for (int packets = 0; packets < kKeyframeSearchPackets; ++packets) {
        PacketPtr packet(av_packet_alloc());
        if (!packet) return found;
        if (r.readFrame(packet.get()) < 0) return found;
        // The next part's clock has restarted: nothing there is at or before the target.
        if (packet->pos >= partEnd) {
            if (found) held.push_back(std::move(packet));
            return found;
        }
        const bool video = packet->stream_index == r.videoStream_;
        if (video && (packet->flags & AV_PKT_FLAG_KEY)) {
            int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            double at = ts == AV_NOPTS_VALUE ? r.startTime_.load() : streamtime::seconds(ts, base);
            if (at <= target + kSameInstant) {
                holdFromKeyframe(held, before, std::move(packet), r.audioStream_);
                found = true;
                continue;
            }
            if (!found) *first = at;
            held.push_back(std::move(packet));
            return found;
        }
        if (video) before.clear();
        if (held.empty()) {
            // Before the first keyframe pictures are not decodable; sound is.
            if (packet->stream_index == r.audioStream_) (sound ? *sound : before).push_back(std::move(packet));
            continue;
        }
        // No keyframe at or before the target comes after a picture decoded past it.
        int64_t decodedAt = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        const bool past =
            video && decodedAt != AV_NOPTS_VALUE && streamtime::seconds(decodedAt, base) > target + kSameInstant;
        held.push_back(std::move(packet));
        if (past) return found;
    }
    return found;
}

}  // namespace platform
