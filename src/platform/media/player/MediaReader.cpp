#include "platform/media/player/MediaReader.h"

#include "platform/base/Log.h"
#include "platform/media/player/ContainerSpan.h"
#include "platform/media/player/HlsRestarts.h"
#include "platform/media/player/StreamTime.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

// Polls of the interruption test (one each 100 ms of a waiting read) that make a read stalled.
constexpr int kStalledPolls = 5;
constexpr std::chrono::milliseconds kStalledRead{400};
// The first pictures' timestamps are counted over the first second to judge their rate, reading
// at most this many packets and bytes ahead for it (held and read again first).
constexpr int kRatePackets = 4096;
constexpr size_t kRateBytes = 8 << 20;
// A read that fails within this of the duration is the end of the media.
constexpr double kEndSlack = 0.5;
// Until a lesson of parts is read to its end, its duration stays this far ahead of what was read:
// the end rule (panes back to the start once 1-3 s remain) never meets a lesson that goes on.
constexpr double kProvisionalAhead = 4;

// FFmpeg's own messages go to the debug log, quiet unless it is on.
void logFromLibrary(void* object, int level, const char* format, va_list args)
{
    if (level > av_log_get_level() || !debugLogEnabled()) return;
    char line[1024];
    static thread_local int printPrefix = 1;
    av_log_format_line2(object, level, format, args, line, sizeof line, &printPrefix);
    size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = '\0';
    if (length > 0) debugLog("ffmpeg: %s", line);
}

bool refuse(std::string* error, const char* reason)
{
    if (error) *error = reason;
    return false;
}

// The timescale of the input's first stream of that kind, as its time base gives it (0: none).
uint32_t timescaleOf(const AVFormatContext* format, AVMediaType kind)
{
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        if (stream->codecpar->codec_type != kind || (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
        return stream->time_base.num == 1 && stream->time_base.den > 0 ? static_cast<uint32_t>(stream->time_base.den) : 0;
    }
    return 0;
}

}  // namespace

MediaReader::MediaReader()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(&logFromLibrary); });
}

MediaReader::~MediaReader() { close(); }

bool MediaReader::isHls(const AVFormatContext* format)
{
    return format->iformat && std::strcmp(format->iformat->name, "hls") == 0;
}

bool MediaReader::open(const std::string& path, std::string* error)
{
    close();
    path_ = path;
    std::string scheme = MediaDoor::schemeOf(path);
    bool network = !scheme.empty() && scheme != "file";
    if (path.empty() || (network && scheme != "http" && scheme != "https"))
        return refuse(error, "the input cannot be opened");
    if (network) {
        static std::once_flag once;
        std::call_once(once, [] { avformat_network_init(); });
    }
    door_.beginOpen();
    seeker_.clearSegments();
    AVFormatContext* format =
        door_.openInput(path, nullptr, network ? MediaDoor::kNetworkProtocols : MediaDoor::kLocalProtocols, network);
    if (!format) return refuse(error, "the input cannot be opened");
    format_ = format;
    open_ = true;
    door_.watchRedirects(format_, path_);
    door_.setInOpen(true);
    const int found = avformat_find_stream_info(format_, nullptr);
    door_.setInOpen(false);
    if (found < 0 || door_.overBounds()) return refuse(error, "no stream information");
    if (isHls(format_)) findRestartsOfHls();
    return true;
}

void MediaReader::close()
{
    look_.stop();
    door_.forgetWatched();
    seeker_.clearSegments();
    held_.clear();
    readSinceSeek_ = true;
    seekFoundNothing_ = false;
    open_ = false;
    door_.closeInput(&format_);
    door_.clearPlaylists();
    videoStream_ = audioStream_ = artworkStream_ = -1;
    fps_ = 25;
    placer_.reset();
    handedSetup_.clear();
    parts_.clear();
    tracksParts_ = false;
    duration_ = 0;
    containerDuration_ = 0;
    startTime_ = 0;
    earliestStart_ = 0;
}

void MediaReader::useStreams(int video, int audio, int artwork)
{
    videoStream_ = video;
    audioStream_ = audio;
    artworkStream_ = artwork;
    const int timed = video >= 0 ? video : audio;
    const ContainerSpan span = ContainerSpan::of(format_, timed, {video, audio});
    for (unsigned i = 0; i < format_->nb_streams; ++i) format_->streams[i]->discard = AVDISCARD_ALL;
    for (int index : {video, audio, artwork})
        if (index >= 0) format_->streams[index]->discard = AVDISCARD_DEFAULT;
    startTime_ = span.start;
    earliestStart_ = span.earliest;
    readPosition_ = 0;
    furthestRead_ = 0;
    landedByShare_ = false;
    furthestByte_ = 0;
    stretchesBytes_ = 0;
    stretchesSeconds_ = 0;
    eof_ = false;
    containerDuration_ = std::isnan(span.duration) ? kUnknownDuration : span.duration;
    parts_.begin(format_, timed == video ? 0 : 1, span.start, span.end);
    tracksParts_ = parts_.tracked();
    look_.prepare(path_, format_->iformat, format_->streams[timed]->id);
    fileSize_ = format_->pb ? avio_size(format_->pb) : 0;
    // Reading begins at the file's first byte, at the lesson's start.
    stretchFromByte_ = stretchToByte_ = 0;
    stretchFrom_ = stretchTo_ = span.start;
    pictureLength_ = timed == video ? 1.0 / fps_ : 0;
    // A file's parts cost a few reads; a network address's are looked for once playback has begun.
    if (parts_.tracked() && !isNetwork()) {
        parts_.take(TsParts::look(format_, timed, pictureLength_));
        look_.setTaken(true);
    }
    look_.setWanted(parts_.tracked() && !look_.taken());
    refreshDuration();
}

void MediaReader::setPictureRate(double picturesASecond)
{
    fps_ = picturesASecond;
    if (videoStream_ >= 0) pictureLength_ = 1.0 / picturesASecond;
}

// A lesson of parts lasts as long as they together do: the last ends its shift on.
void MediaReader::refreshDuration()
{
    if (containerDuration_ >= kUnknownDuration) {
        duration_ = kUnknownDuration;
        return;
    }
    double known = containerDuration_ + parts_.addedDuration();
    // A look is a sample of the file (a part shorter than its places' spacing may pass unseen):
    // what it did not see is learnt as the input is read, to its end.
    if (parts_.tracked() && !eof_) known = std::max(known, furthestRead_ - startTime_ + kProvisionalAhead);
    // What was read where a seek's estimate placed it lies within the duration told, up to its end.
    if (parts_.tracked() && landedByShare_)
        known = std::max(known, readPosition_ - startTime_ + (eof_ ? 0 : kProvisionalAhead));
    // Until the look has told the parts, the file's bytes tell the lesson's length at the bytes a
    // second of all that was read at known times (from the start, and wherever a seek landed but
    // where its estimate placed the clock): the estimate betters as more is read.
    const double rate = bytesASecond();
    if (parts_.tracked() && !look_.taken() && !eof_ && rate > 0 && fileSize_ > furthestByte_)
        known = std::max(known, static_cast<double>(fileSize_) / rate);
    durationSettled_ = !parts_.tracked() || look_.taken() || eof_;
    duration_ = known;
}

double MediaReader::bytesASecond() const
{
    int64_t bytes = stretchesBytes_;
    double seconds = stretchesSeconds_;
    if (stretchFromByte_ >= 0) {
        bytes += stretchToByte_ - stretchFromByte_;
        seconds += stretchTo_ - stretchFrom_;
    }
    return seconds > 0 ? static_cast<double>(bytes) / seconds : 0;
}

// A packet of the counted stream read at that byte and (played) time: it goes on the stretch
// being read, or begins one where it does not follow on from it.
void MediaReader::noteRead(int64_t byte, double at)
{
    if (stretchFromByte_ >= 0 && (byte < stretchToByte_ || at < stretchTo_)) endStretch();
    if (stretchFromByte_ < 0) {
        stretchFromByte_ = byte;
        stretchFrom_ = at;
    }
    stretchToByte_ = byte;
    stretchTo_ = at;
}

void MediaReader::endStretch()
{
    if (stretchFromByte_ < 0) return;
    stretchesBytes_ += stretchToByte_ - stretchFromByte_;
    stretchesSeconds_ += stretchTo_ - stretchFrom_;
    stretchFromByte_ = stretchToByte_ = -1;
}

void MediaReader::lookBeside() { look_.begin(pictureLength_); }

void MediaReader::takeLook(bool wait)
{
    std::vector<TsParts::Part> found;
    if (!look_.take(wait, pictureLength_, &found)) return;
    parts_.take(found);
    refreshDuration();
}

void MediaReader::startRead()
{
    pollsInRead_ = 0;
    readStarted_ = std::chrono::steady_clock::now().time_since_epoch().count();
    reading_ = true;
}

int MediaReader::readFrame(AVPacket* packet)
{
    startRead();
    const int read = av_read_frame(format_, packet);
    reading_ = false;
    if (read >= 0) readSinceSeek_ = true;
    return read;
}

int MediaReader::interruptThunk(void* opaque)
{
    auto* self = static_cast<MediaReader*>(opaque);
    if (self->reading_) ++self->pollsInRead_;
    if (self->door_.overBounds() || self->door_.redirectedToPlainHttp()) return 1;
    return self->interrupt_ && self->interrupt_() ? 1 : 0;
}

// Polls come with every transfer too, so a busy read also passes a few quickly: the read must
// also have lasted a while.
bool MediaReader::stalledInRead() const
{
    if (!reading_ || pollsInRead_ < kStalledPolls) return false;
    auto started = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(readStarted_.load()));
    return std::chrono::steady_clock::now() - started >= kStalledRead;
}

// A finished HLS lesson's playlist (of its one variant), as the open read it: where its clock
// restarts and its segments lie. Its addresses are made whole against where it was read from.
void MediaReader::findRestartsOfHls()
{
    std::string url;
    KeptPlaylists& playlists = door_.playlists();
    HlsRestarts& restarts = door_.restarts();
    std::string text = playlists.text(format_->url ? format_->url : path_, &url);
    const std::string variant = HlsRestarts::onlyVariant(text, url);
    if (!variant.empty()) text = playlists.text(variant, &url);
    const int64_t first =
        format_->start_time == AV_NOPTS_VALUE ? 0 : av_rescale(format_->start_time, 90000, AV_TIME_BASE);
    if (restarts.read(text, url, first))
        restarts.setReadingTimescales(timescaleOf(format_, AVMEDIA_TYPE_VIDEO), timescaleOf(format_, AVMEDIA_TYPE_AUDIO));
    seeker_.readSegments(text, url, static_cast<double>(first) / 90000);
}

// The pictures a second, from the first pictures' timestamps: those within a second of the first,
// counted once a later one is read. The packets read for it are held, to be read again first.
// 0 when the input ends or the bound is reached before a picture a second on (a rate unknown).
// *inOrder: a rate was judged and every picture read was decoded at its own time (none reordered).
double MediaReader::judgeRate(bool* inOrder)
{
    bool reordered = false;
    const AVRational base = format_->streams[videoStream_]->time_base;
    double first = NAN;
    int pictures = 0;
    size_t bytes = 0;
    for (int packets = 0; packets < kRatePackets && bytes < kRateBytes; ++packets) {
        PacketPtr packet(av_packet_alloc());
        if (!packet) return 0;
        if (readFrame(packet.get()) < 0) return 0;
        bytes += static_cast<size_t>(std::max(packet->size, 0));
        const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        const bool picture = packet->stream_index == videoStream_ && ts != AV_NOPTS_VALUE;
        if (picture) reordered = reordered || (packet->dts != AV_NOPTS_VALUE && packet->dts != packet->pts);
        held_.push_back(std::move(packet));
        if (!picture) continue;
        const double at = streamtime::seconds(ts, base);
        if (std::isnan(first)) first = at;
        if (at >= first + 1) {
            *inOrder = !reordered;
            return pictures;
        }
        ++pictures;
    }
    return 0;
}

int MediaReader::sideOf(int streamIndex) const
{
    return streamIndex == videoStream_ ? 0 : streamIndex == audioStream_ ? 1 : -1;
}

MediaReader::ReadResult MediaReader::readPacket(PacketQueue::Entry* entry)
{
    if (!format_) return ReadResult::End;
    PacketPtr packet(av_packet_alloc());
    if (!packet) return ReadResult::Failed;
    if (!held_.empty()) {
        packet = std::move(held_.front());
        held_.pop_front();
    } else {
        int read = seekFoundNothing_ ? AVERROR_EOF : readFrame(packet.get());
        if (read < 0) {
            if (!endsTheMedia(read)) {
                readFailed_ = true;
                return ReadResult::Failed;
            }
            eof_ = true;
            parts_.readToTheEnd();
            refreshDuration();
            return ReadResult::End;
        }
    }
    takeLook(false);
    const int side = sideOf(packet->stream_index);
    const double added = parts_.addedDuration();
    // A stream that went on into another part has restarted there: nothing of the other's waits for it.
    if (side >= 0 && parts_.place(*packet, side, format_->streams[packet->stream_index]->time_base))
        placer_.restartedInPart(side);
    placer_.place(*packet);
    if (parts_.addedDuration() != added) refreshDuration();
    if (side == 0) placer_.notePicture();
    const int index = packet->stream_index;
    const bool counted = index == (videoStream_ >= 0 ? videoStream_ : audioStream_);
    if (index != videoStream_ && index != artworkStream_ && (index != audioStream_ || !decodeAudio_))
        return ReadResult::Skipped;
    if (index == videoStream_) handOnPictureSetup(*packet);
    entry->kind = PacketQueue::Kind::Packet;
    entry->stream = index == videoStream_   ? PacketQueue::Stream::Pictures
                    : index == audioStream_ ? PacketQueue::Stream::Sound
                                            : PacketQueue::Stream::Other;
    entry->duration = 0;
    if (counted) {
        AVRational base = format_->streams[index]->time_base;
        entry->duration = packet->duration > 0 ? streamtime::seconds(packet->duration, base)
                          : index == videoStream_ ? 1.0 / fps_
                                                  : 0;
        int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (ts != AV_NOPTS_VALUE) {
            const double at = streamtime::seconds(ts, base);
            readPosition_ = std::max(readPosition_.load(), at);
            if (packet->pos > 0 && !parts_.assumedAt(packet->pos)) noteRead(packet->pos, at);
            if (!landedByShare_) {
                if (at >= furthestRead_ && packet->pos > 0) furthestByte_ = std::max(furthestByte_, packet->pos);
                furthestRead_ = std::max(furthestRead_, readPosition_.load());
            }
        }
        if (parts_.tracked()) refreshDuration();
    }
    entry->packet = std::move(packet);
    return ReadResult::Packet;
}

// The MP4 reader keeps the parameter sets of a lesson's first init section: a later part whose own
// section gives others (another size) would be decoded with the first's. Its keyframes hand its
// own on to the decoder, once each time the part read changes, and after each seek.
void MediaReader::handOnPictureSetup(AVPacket& packet)
{
    if (!(packet.flags & AV_PKT_FLAG_KEY) || !door_.restarts().any()) return;
    const int64_t ts = packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts;
    if (ts == AV_NOPTS_VALUE) return;
    const std::string setup =
        door_.restarts().pictureSetupAt(streamtime::seconds(ts, format_->streams[packet.stream_index]->time_base));
    if (setup.empty() || setup == handedSetup_) return;
    uint8_t* data = av_packet_new_side_data(&packet, AV_PKT_DATA_NEW_EXTRADATA, setup.size());
    if (!data) return;
    std::memcpy(data, setup.data(), setup.size());
    handedSetup_ = setup;
}

// A dropped connection or a failed read of network media before its duration is not its end;
// an interrupted read (the pane is leaving) is, so nothing waits on it.
bool MediaReader::endsTheMedia(int readResult) const
{
    if (readResult == AVERROR_EOF || readResult == AVERROR_EXIT || !isNetwork()) return true;
    double reached = readPosition_ - startTime_;
    return duration_ >= kUnknownDuration || reached >= duration_ - kEndSlack;
}

void MediaReader::seekInput(double position)
{
    readPosition_ = position;
    eof_ = false;
    readFailed_ = false;
    readSinceSeek_ = false;
    seekFoundNothing_ = false;
    landedByShare_ = false;
    landedAt_ = NAN;
    endStretch();
    if (!format_) return;
    held_.clear();
    placer_.reset();
    // What was handed on may have been dropped with the packets queued.
    handedSetup_.clear();
    seeker_.seekTo(position);
}

}  // namespace platform
