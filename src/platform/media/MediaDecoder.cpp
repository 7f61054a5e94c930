#include "platform/media/MediaDecoder.h"

#include "platform/base/Log.h"
#include "platform/base/PixelLimits.h"
#include "platform/media/HlsRestarts.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/buffer.h>
#include <libavutil/macros.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cctype>
#include <chrono>
#include <climits>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>

namespace platform {

namespace {

// Redirects and HLS segments may go through these; "tcp", "tls" and "crypto" only beneath an
// http(s) address, never as its own scheme.
constexpr const char* kNetworkProtocols = "http,https,tcp,tls,crypto";
constexpr const char* kLocalProtocols = "file";
// Polls of the interruption test (one each 100 ms of a waiting read) that make a read stalled.
constexpr int kStalledPolls = 5;
constexpr std::chrono::milliseconds kStalledRead{400};
// How often a seek goes further back for a keyframe, and how many packets it reads for one.
constexpr int kKeyframeSearches = 8;
constexpr int kKeyframeSearchPackets = 20000;
// Decoding runs ahead of presentation by a few frames where pictures are reordered (B-frames):
// a seek this far before the start time lands before the first keyframe's decoding time.
constexpr double kDecodingLead = 1;
// Sound whose timestamps run off by more than this from where the frame before ended is taken
// at its timestamp, as a jump in the stream.
constexpr double kSoundJump = 1;
// A stream's clock that goes back by more than this, or forward by more than the other, from
// where its last frame ended has jumped (a recorder restarted): a new span begins.
constexpr double kClockJumpBack = 1;
constexpr double kClockJumpForward = 5;
// A stream's clock that jumps is looked at against the other's next packet, read ahead at most
// this far (the packets are held and read again first).
constexpr size_t kLookAheadPackets = 256;
// Below this many pictures a second, a codec decodes each picture as it comes (no frame threads).
constexpr double kFewPicturesASecond = 10;
// A container's picture rate above this is no rate to believe (MPEG-TS gives its clock's 90000);
// the first pictures' timestamps are counted over the first second instead, reading at most
// this many packets and bytes ahead for it (held and read again first).
constexpr double kMostPicturesASecond = 240;
constexpr int kRatePackets = 4096;
constexpr size_t kRateBytes = 8 << 20;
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
// A seek into a part starts reading this many of the part's seconds before the target's byte
// (in proportion to the part's bytes), further back each time no keyframe at or before it came.
constexpr double kSeekLeadSeconds = 2;
constexpr int kPartSeekAttempts = 8;
// A read that fails within this of the duration is the end of the media.
constexpr double kEndSlack = 0.5;
constexpr double kSameInstant = 1e-6;
// FFmpeg's own reconnection of a dropped http(s) transfer waits at most this long (seconds)
// between attempts before the read fails.
constexpr const char* kReconnectDelayMax = "4";
// A transfer that brings no byte for this long fails (microseconds): a server that sends its
// headers and then nothing.
constexpr const char* kReadTimeout = "10000000";
// What an open may make before it counts as failed: the playlists and segments it opens
// (a normal HLS lesson opens a few playlists and a few segments), and the bytes of any one
// playlist (some 25,000 segments; a two-hour lesson in 2 s segments takes 150 KB).
constexpr int kOpensInAnOpen = 64;
constexpr int64_t kMostPlaylistBytes = 1 << 20;
constexpr const char* kPlaylistTag = "#EXTM3U";
// Certificates of https media are checked against the system's store.
constexpr const char* kCaFile = "/etc/ssl/certs/ca-certificates.crt";
// RGB rows start aligned for the converter's vector stores; the tail lets them run past the last pixel.
constexpr int kRgbRowAlign = 64;
constexpr size_t kRgbTail = 64;

std::string schemeOf(const std::string& path)
{
    size_t colon = path.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(path[0])))
        return {};
    for (size_t i = 1; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
    }
    std::string scheme = path.substr(0, colon);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

double streamSeconds(int64_t ts, AVRational base) { return static_cast<double>(ts) * av_q2d(base); }

// A clock at this position, after one that ended at lastEnd (NaN: none yet), has jumped.
bool clockJumped(double lastEnd, double position)
{
    return !std::isnan(lastEnd) && (position < lastEnd - kClockJumpBack || position > lastEnd + kClockJumpForward);
}

int64_t packetTime(const AVPacket& packet) { return packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts; }

void shiftPacket(AVPacket& packet, int64_t by)
{
    if (packet.pts != AV_NOPTS_VALUE) packet.pts += by;
    if (packet.dts != AV_NOPTS_VALUE) packet.dts += by;
}

// Seconds to a stream timestamp, saturating instead of overflowing.
int64_t timestampOf(double secs, AVRational base)
{
    constexpr double kLimit = static_cast<double>(INT64_MAX / 4);
    double ts = secs / av_q2d(base);
    if (!(ts == ts)) return 0;
    if (ts >= kLimit) return INT64_MAX / 4;
    if (ts <= -kLimit) return -(INT64_MAX / 4);
    return static_cast<int64_t>(ts);
}

struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

std::shared_ptr<AVFrame> shareFrame(AVFrame* frame) { return std::shared_ptr<AVFrame>(frame, FrameDeleter()); }

bool isFullRange(const AVFrame* frame)
{
    return frame->color_range == AVCOL_RANGE_JPEG || frame->format == AV_PIX_FMT_YUVJ420P ||
           frame->format == AV_PIX_FMT_YUVJ422P || frame->format == AV_PIX_FMT_YUVJ444P;
}

bool isBt709(const AVFrame* frame) { return frame->colorspace == AVCOL_SPC_BT709; }

// Whether an input just opened is a playlist, and whether its size is within the bound (stated
// by its server, else measured by reading it through). Anything else is left at its start.
enum class PlaylistSize { NotOne, Within, Over, ReadThrough };

PlaylistSize measurePlaylist(AVIOContext* input)
{
    const size_t tag = std::strlen(kPlaylistTag);
    unsigned char head[16];
    const int got = avio_read(input, head, static_cast<int>(tag));
    if (got > 0) avio_seek(input, -got, SEEK_CUR);
    if (got != static_cast<int>(tag) || std::memcmp(head, kPlaylistTag, tag) != 0) return PlaylistSize::NotOne;
    const int64_t stated = avio_size(input);
    if (stated >= 0) return stated > kMostPlaylistBytes ? PlaylistSize::Over : PlaylistSize::Within;
    int64_t total = 0;
    unsigned char chunk[16384];
    for (int read; total <= kMostPlaylistBytes && (read = avio_read(input, chunk, sizeof chunk)) > 0;) total += read;
    return total > kMostPlaylistBytes ? PlaylistSize::Over : PlaylistSize::ReadThrough;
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

}  // namespace

struct DecodeBatch {
    std::vector<MovieFrameRef> frames;
    double counted = 0;
    double minDuration = 0;
    bool finished = false;
    // Pictures taken from the video codec at most (a drain gives back only what the pane has room for).
    size_t mostPictures = std::numeric_limits<size_t>::max();
    size_t pictures = 0;
};

struct MediaDecoder::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoStream = -1;
    int audioStream = -1;
    int artworkStream = -1;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    // RGB pictures come from a pool, as the codec's own do: a fresh multi-megabyte buffer for
    // every frame would be mapped, faulted in and unmapped again each time.
    AVBufferPool* rgbPool = nullptr;
    size_t rgbPoolSize = 0;
    SwrContext* resampler = nullptr;
    // What the resampler was set up to take; sound may change its layout, rate or sample
    // format on the way (joined streams), and the resampler is set up again when it does.
    AVChannelLayout resamplerLayout{};
    int resamplerFormat = -1;
    int resamplerRate = 0;
    // The keyframe a seek found and the packets read after it, read again first.
    std::deque<PacketPtr> held;
    // Where the last sound frame ended (NaN after a restart), and the rate the demuxer times
    // sound packets by: the one the stream opened with.
    double soundEnd = NAN;
    int stampedRate = 0;
    // Where the last picture ended (NaN after a restart); the span each stream is in, and the
    // latest span begun.
    double pictureEnd = NAN;
    int pictureSpan = 0;
    int soundSpan = 0;
    int spans = 0;
    // The reading side's view of each stream's packets (pictures, sound): where the last ended,
    // where it stood against the other's last, and what its timestamps are moved by.
    struct PacketClock {
        double end = NAN;
        double last = NAN;
        double relation = NAN;
        int64_t offset = 0;
        // The other stream restarted by this much here: so does this one where its clock restarts.
        double restartBy = NAN;
    };
    PacketClock packetClocks[2];
    // The parts of a lesson whose clock restarted (none: its clock runs plainly). Each starts at a
    // byte, its timing stream's clock running from rawStart to rawEnd; its packets are moved by
    // shift so that played time runs on across the restarts. Each stream's part, and where its
    // last packet ended by its own clock (a stream moves on to the next part when its clock restarts).
    struct Part {
        int64_t byteStart = 0;
        double rawStart = 0;
        double rawEnd = NAN;
        double shift = 0;
    };
    std::vector<Part> parts;
    int streamPart[2] = {-1, -1};
    double streamRawEnd[2] = {NAN, NAN};
    // After a failed read is taken up again: what was delivered up to here is not delivered twice.
    double deliveredUpTo = -1e300;
    double fps = 25;
    bool drained = false;

    ~Impl()
    {
        // Frames still out keep their buffers; the pool goes with the last of them.
        av_buffer_pool_uninit(&rgbPool);
        sws_freeContext(scaler);
        swr_free(&resampler);
        av_channel_layout_uninit(&resamplerLayout);
        av_frame_free(&frame);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
    }

    AVStream* stream(int index) const { return format->streams[index]; }
    int timingStream() const { return videoStream >= 0 ? videoStream : audioStream; }
    struct Probe {
        int64_t pos = -1;
        double at = 0;
        double end = 0;
    };
    bool readProbe(int index, Probe* probe);
    bool probeAt(int64_t byte, int index, Probe* probe);
    bool findRestart(Probe before, Probe after, int index, Probe* last, Probe* first);
    void findParts();
    std::vector<Part> partsOf(int64_t size);
    size_t partAt(double position) const;
    void placeInPart(AVPacket& packet);
    void restartParts();
    int spanOf(double position, double lastEnd, int& own, int other);
    void restartSpans();
    AVFrame* convertToRgb(const AVFrame* decoded);
    bool fitResampler(const AVChannelLayout& layout, int sampleFormat, int rate, int outRate, int outChannels);
};

// The span of a stream's frame at this position, given where its last frame ended: a jump
// leaves the stream's span for the one the other stream has already jumped to, or for a new one.
int MediaDecoder::Impl::spanOf(double position, double lastEnd, int& own, int other)
{
    if (clockJumped(lastEnd, position)) own = other > own ? other : ++spans;
    return own;
}

// Reading starts again elsewhere: both streams go on in the latest span, their clocks fresh.
void MediaDecoder::Impl::restartSpans()
{
    soundEnd = NAN;
    pictureEnd = NAN;
    pictureSpan = spans;
    soundSpan = spans;
}

// The next packet of the stream with a decoding time: where it lies and when it is decoded;
// false at the end, or when none comes within the packets a place is read for.
bool MediaDecoder::Impl::readProbe(int index, Probe* probe)
{
    PacketPtr packet(av_packet_alloc());
    if (!packet) return false;
    const int64_t from = avio_tell(format->pb);
    for (int i = 0; i < kProbePackets && avio_tell(format->pb) - from <= kProbeBytes; ++i) {
        av_packet_unref(packet.get());
        if (av_read_frame(format, packet.get()) < 0) return false;
        const int64_t ts = packetTime(*packet);
        if (packet->stream_index != index || ts == AV_NOPTS_VALUE || packet->pos < 0) continue;
        const AVRational base = stream(index)->time_base;
        probe->pos = packet->pos;
        probe->at = streamSeconds(ts, base);
        probe->end = probe->at + (packet->duration > 0 ? streamSeconds(packet->duration, base)
                                  : index == videoStream ? 1.0 / fps
                                                         : 0);
        return true;
    }
    return false;
}

bool MediaDecoder::Impl::probeAt(int64_t byte, int index, Probe* probe)
{
    return av_seek_frame(format, -1, byte, AVSEEK_FLAG_BYTE) >= 0 && readProbe(index, probe);
}

// Between two places whose clock went back (before, then after), the last packet before a
// restart and the first after it.
bool MediaDecoder::Impl::findRestart(Probe before, Probe after, int index, Probe* last, Probe* first)
{
    // Within one part the decoding times only grow: a place at or past before's time is still in
    // its part, one below it past a restart.
    while (after.pos - before.pos > kNarrowBytes) {
        Probe middle;
        if (!probeAt(before.pos + (after.pos - before.pos) / 2, index, &middle) || middle.pos <= before.pos ||
            middle.pos >= after.pos)
            break;
        (middle.at >= before.at ? before : after) = middle;
    }
    if (av_seek_frame(format, -1, before.pos, AVSEEK_FLAG_BYTE) < 0) return false;
    Probe previous = before, next;
    for (int i = 0; i < kNarrowPackets && readProbe(index, &next) && next.pos <= after.pos; ++i) {
        if (next.at < previous.at - kClockJumpBack) {
            *last = previous;
            *first = next;
            return true;
        }
        previous = next;
    }
    return false;
}

// A clock that starts again on the way makes a lesson of parts; they are found by the timing
// stream's clock at places across the file (so work is bounded whatever its length: a part
// shorter than the places' spacing may be missed), and reading goes back to the start after.
void MediaDecoder::Impl::findParts()
{
    const AVInputFormat* kind = format->iformat;
    if (!kind || !(kind->flags & AVFMT_TS_DISCONT) || (kind->flags & AVFMT_NO_BYTE_SEEK) || !format->pb ||
        !(format->pb->seekable & AVIO_SEEKABLE_NORMAL))
        return;
    const int64_t size = avio_size(format->pb);
    if (size <= 0) return;
    std::vector<Part> found = partsOf(size);
    av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE);
    if (found.size() < 2) return;
    // Each part goes on from where the one before ended.
    for (size_t p = 1; p < found.size(); ++p)
        found[p].shift = found[p - 1].rawEnd + found[p - 1].shift - found[p].rawStart;
    if (format->duration != AV_NOPTS_VALUE && format->start_time != AV_NOPTS_VALUE)
        found.back().rawEnd = static_cast<double>(format->start_time + format->duration) / AV_TIME_BASE;
    parts = std::move(found);
}

std::vector<MediaDecoder::Impl::Part> MediaDecoder::Impl::partsOf(int64_t size)
{
    const int index = timingStream();
    std::vector<Probe> places;
    for (int k = 0; k <= kPartProbes; ++k) {
        const int64_t byte = k < kPartProbes ? size / kPartProbes * k : std::max<int64_t>(0, size - kTailBytes);
        Probe place;
        if (probeAt(byte, index, &place) && (places.empty() || place.pos > places.back().pos)) places.push_back(place);
    }
    if (places.empty()) return {};
    std::vector<Part> found{Part{0, places.front().at}};
    for (size_t k = 0; k + 1 < places.size(); ++k) {
        Probe before = places[k];
        while (found.size() < kMostParts && places[k + 1].at < before.at - kClockJumpBack) {
            Probe last, first;
            if (!findRestart(before, places[k + 1], index, &last, &first)) break;
            found.back().rawEnd = last.end;
            found.push_back(Part{first.pos, first.at});
            before = first;
        }
    }
    return found;
}

// The part a played position lies in.
size_t MediaDecoder::Impl::partAt(double position) const
{
    size_t p = 0;
    while (p + 1 < parts.size() && position >= parts[p + 1].rawStart + parts[p + 1].shift - kSameInstant) ++p;
    return p;
}

// Moves a packet by its part's shift. A stream is in the part its bytes lie in once its own clock
// has restarted: the other stream may restart a little before or after it in the file, and a
// stream whose clock runs on across the bytes of a restart (the pictures' alone) stays in its part.
void MediaDecoder::Impl::placeInPart(AVPacket& packet)
{
    const int side = packet.stream_index == videoStream ? 0 : packet.stream_index == audioStream ? 1 : -1;
    if (parts.empty() || side < 0 || packet.pos < 0) return;
    size_t lies = 0;
    while (lies + 1 < parts.size() && packet.pos >= parts[lies + 1].byteStart) ++lies;
    int& own = streamPart[side];
    const int64_t ts = packetTime(packet);
    const AVRational base = stream(packet.stream_index)->time_base;
    if (ts != AV_NOPTS_VALUE) {
        const double at = streamSeconds(ts, base);
        if (own < 0 || (static_cast<int>(lies) > own && clockJumped(streamRawEnd[side], at))) own = static_cast<int>(lies);
        streamRawEnd[side] = at + (packet.duration > 0 ? streamSeconds(packet.duration, base) : 0);
    } else if (own < 0) {
        own = static_cast<int>(lies);
    }
    shiftPacket(packet, timestampOf(parts[static_cast<size_t>(own)].shift, base));
}

// Reading starts again elsewhere: each stream takes the part of the first packet it reads.
void MediaDecoder::Impl::restartParts()
{
    streamPart[0] = streamPart[1] = -1;
    streamRawEnd[0] = streamRawEnd[1] = NAN;
}

// Sets the resampler up for sound of this shape unless it already is.
bool MediaDecoder::Impl::fitResampler(const AVChannelLayout& layout, int sampleFormat, int rate, int outRate,
                                      int outChannels)
{
    if (resampler && sampleFormat == resamplerFormat && rate == resamplerRate &&
        av_channel_layout_compare(&layout, &resamplerLayout) == 0)
        return true;
    swr_free(&resampler);
    av_channel_layout_uninit(&resamplerLayout);
    resamplerFormat = -1;
    AVChannelLayout out;
    av_channel_layout_default(&out, outChannels);
    // Read only, though declared otherwise.
    int made = swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_FLT, outRate, const_cast<AVChannelLayout*>(&layout),
                                   static_cast<AVSampleFormat>(sampleFormat), rate, 0, nullptr);
    av_channel_layout_uninit(&out);
    if (made < 0 || swr_init(resampler) < 0) {
        swr_free(&resampler);
        return false;
    }
    if (av_channel_layout_copy(&resamplerLayout, &layout) < 0) return false;
    resamplerFormat = sampleFormat;
    resamplerRate = rate;
    return true;
}

// The decoded picture as packed RGB24 in a pooled buffer; null when it cannot be made.
AVFrame* MediaDecoder::Impl::convertToRgb(const AVFrame* decoded)
{
    // Bicubic is only asked for: at the same size it is the converter's fast path, while
    // bilinear goes through the general scaler at several times the cost.
    // The range goes to the converter by itself below, so the full-range twin of 4:2:0 is
    // named as the plain one (the converter warns about the other).
    AVPixelFormat from = static_cast<AVPixelFormat>(decoded->format);
    if (from == AV_PIX_FMT_YUVJ420P) from = AV_PIX_FMT_YUV420P;
    scaler = sws_getCachedContext(scaler, decoded->width, decoded->height, from,
                                  decoded->width, decoded->height, AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr,
                                  nullptr);
    if (!scaler) return nullptr;
    const int* coefficients = sws_getCoefficients(isBt709(decoded) ? SWS_CS_ITU709 : SWS_CS_ITU601);
    sws_setColorspaceDetails(scaler, coefficients, isFullRange(decoded) ? 1 : 0, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                             0, 1 << 16, 1 << 16);
    const int lineSize = FFALIGN(decoded->width * 3, kRgbRowAlign);
    const size_t size = static_cast<size_t>(lineSize) * decoded->height + kRgbTail;
    if (!rgbPool || rgbPoolSize != size) {
        av_buffer_pool_uninit(&rgbPool);
        rgbPool = av_buffer_pool_init(size, nullptr);
        rgbPoolSize = rgbPool ? size : 0;
    }
    AVFrame* rgb = rgbPool ? av_frame_alloc() : nullptr;
    if (!rgb) return nullptr;
    rgb->buf[0] = av_buffer_pool_get(rgbPool);
    if (!rgb->buf[0]) {
        av_frame_free(&rgb);
        return nullptr;
    }
    rgb->format = AV_PIX_FMT_RGB24;
    rgb->width = decoded->width;
    rgb->height = decoded->height;
    rgb->data[0] = rgb->buf[0]->data;
    rgb->linesize[0] = lineSize;
    sws_scale(scaler, decoded->data, decoded->linesize, 0, decoded->height, rgb->data, rgb->linesize);
    return rgb;
}

MediaDecoder::MediaDecoder()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(&logFromLibrary); });
}
MediaDecoder::~MediaDecoder() { closeFile(); }

void MediaDecoder::setInterruptCallback(std::function<bool()> callback) { interrupt_ = std::move(callback); }

void MediaDecoder::setAudioFormat(int sampleRate, int channels)
{
    sampleRate_ = sampleRate > 0 ? sampleRate : 44100;
    channels_ = channels > 0 ? channels : 2;
}

bool MediaDecoder::isNetworkPath(const std::string& path)
{
    std::string scheme = schemeOf(path);
    return !scheme.empty() && scheme != "file";
}

void MediaDecoder::startRead()
{
    pollsInRead_ = 0;
    readStarted_ = std::chrono::steady_clock::now().time_since_epoch().count();
    reading_ = true;
}

int MediaDecoder::interruptThunk(void* opaque)
{
    auto* self = static_cast<MediaDecoder*>(opaque);
    if (self->reading_) ++self->pollsInRead_;
    if (self->overBounds_ || self->redirectedToPlainHttp()) return 1;
    return self->interrupt_ && self->interrupt_() ? 1 : 0;
}

// The http layer follows redirects by itself, to plain http too, and again on a reconnect. It
// polls before every transfer, so an https input whose location went to another scheme is
// stopped there: nothing read from the plain address reaches a demuxer, and a reconnect sends
// no request to it.
bool MediaDecoder::redirectedToPlainHttp() const
{
    if (!secureInput_ || !secureInput_->pb) return false;
    uint8_t* location = nullptr;
    if (av_opt_get(secureInput_->pb, "location", AV_OPT_SEARCH_CHILDREN, &location) < 0 || !location) return false;
    // The layer takes tls for exactly this scheme.
    const bool plain = std::strncmp(reinterpret_cast<const char*>(location), "https:", 6) != 0;
    av_free(location);
    return plain;
}

int MediaDecoder::openThunk(AVFormatContext* format, AVIOContext** input, const char* url, int flags,
                            AVDictionary** options)
{
    return static_cast<MediaDecoder*>(format->opaque)->openWithinBounds(format, input, url, flags, options);
}

// Each input is opened by FFmpeg's own opener, within the open's bounds: a playlist listing
// itself as its variant, or a playlist of a million segments, fails the open instead of
// making requests and memory without end.
int MediaDecoder::openWithinBounds(AVFormatContext* format, AVIOContext** input, const char* url, int flags,
                                   AVDictionary** options)
{
    if (overBounds_ || (inOpen_ && ++opensInOpen_ > kOpensInAnOpen)) return refuseOpen();
    AVDictionary* again = nullptr;
    if (options) av_dict_copy(&again, *options, 0);
    int opened = libraryOpen_(format, input, url, flags, options);
    if (opened >= 0 && (flags & AVIO_FLAG_READ)) {
        switch (measurePlaylist(*input)) {
        case PlaylistSize::NotOne:
        case PlaylistSize::Within: break;
        case PlaylistSize::Over:
            avio_closep(input);
            opened = refuseOpen();
            break;
        case PlaylistSize::ReadThrough:
            // Its server stated no size: it was read through to measure it, and is opened again.
            avio_closep(input);
            opened = inOpen_ && ++opensInOpen_ > kOpensInAnOpen ? refuseOpen()
                                                                : libraryOpen_(format, input, url, flags, &again);
            break;
        }
    }
    av_dict_free(&again);
    if (opened >= 0 && restarts_ && restarts_->any()) *input = restarts_->wrap(*input, url);
    return opened;
}

// Segments are closed here too: one read through a wrapper goes with its wrapper.
int MediaDecoder::closeThunk(AVFormatContext* format, AVIOContext* input)
{
    auto* self = static_cast<MediaDecoder*>(format->opaque);
    if (self->restarts_)
        if (AVIOContext* inner = self->restarts_->unwrap(input)) input = inner;
    return self->libraryClose_(format, input);
}

int MediaDecoder::refuseOpen()
{
    overBounds_ = true;
    return AVERROR(EPERM);
}

// Polls come with every transfer too, so a busy read also passes a few quickly: the read must
// also have lasted a while.
bool MediaDecoder::stalledInRead() const
{
    if (!reading_ || pollsInRead_ < kStalledPolls) return false;
    auto started = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(readStarted_.load()));
    return std::chrono::steady_clock::now() - started >= kStalledRead;
}

namespace {

std::string& trustedCertificates()
{
    static std::string* file = new std::string;   // set by tests only, before any open
    return *file;
}

bool fail(std::string* error, const char* reason)
{
    if (error) *error = reason;
    return false;
}

// The container's picture rate, or 0 where it gives none to believe.
double containerRate(const AVStream* stream)
{
    const AVRational rate = stream->avg_frame_rate.num ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0 || av_q2d(rate) > kMostPicturesASecond) return 0;
    return av_q2d(rate);
}

// picturesASecond: 0 while the rate is not known. inOrder: the pictures are known to come in the
// order shown (none reordered), so each may come out as soon as it is decoded.
AVCodecContext* openCodec(AVStream* stream, int threads, double picturesASecond, bool inOrder = false)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context) return nullptr;
    if (avcodec_parameters_to_context(context, stream->codecpar) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    context->pkt_timebase = stream->time_base;
    context->thread_count = threads;
    // Frame threads hold a picture back for each thread: at a few pictures a second (slides)
    // that is many seconds of sound decoded before the first picture, more than the pane keeps.
    // Nor are they chosen before the rate is known.
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && picturesASecond < kFewPicturesASecond)
        context->thread_type = FF_THREAD_SLICE;
    // Without the stream's own word on reordering a codec holds pictures back in case they are.
    if (inOrder) context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    // A stream that changes to a huge frame size later fails that frame instead of allocating it.
    context->max_pixels = kMaxPicturePixels;
    if (avcodec_open2(context, codec, nullptr) < 0) avcodec_free_context(&context);
    return context;
}

}  // namespace

void MediaDecoder::trustCertificatesForTest(const std::string& caFile) { trustedCertificates() = caFile; }

// A dropped connection is taken up again by the http layer at the byte it stopped at, and
// https is only spoken to a server whose certificate is valid for its host.
void MediaDecoder::setNetworkOptions(AVDictionary** options)
{
    av_dict_set(options, "reconnect", "1", 0);
    av_dict_set(options, "reconnect_streamed", "1", 0);
    av_dict_set(options, "reconnect_on_network_error", "1", 0);
    av_dict_set(options, "reconnect_delay_max", kReconnectDelayMax, 0);
    av_dict_set(options, "rw_timeout", kReadTimeout, 0);
    // HLS reuses no connection behind our opener's back: each playlist (a live one's reloads
    // too) and segment is opened through it.
    av_dict_set(options, "http_persistent", "0", 0);
    av_dict_set(options, "tls_verify", "1", 0);
    av_dict_set(options, "ca_file", trustedCertificates().empty() ? kCaFile : trustedCertificates().c_str(), 0);
}

bool MediaDecoder::openFile(const std::string& path, std::string* error)
{
    closeFile();
    path_ = path;
    framesDecoded_ = 0;
    framesDelivered_ = 0;
    deliveredAtRestart_ = 0;
    std::string scheme = schemeOf(path);
    bool network = !scheme.empty() && scheme != "file";
    if (path.empty() || (network && scheme != "http" && scheme != "https"))
        return fail(error, "the input cannot be opened");
    if (network) {
        static std::once_flag once;
        std::call_once(once, [] { avformat_network_init(); });
    }

    auto impl = std::make_unique<Impl>();
    impl->format = avformat_alloc_context();
    if (!impl->format) return fail(error, "the input cannot be opened");
    if (scheme == "https") secureInput_ = impl->format;
    impl->format->interrupt_callback.callback = &MediaDecoder::interruptThunk;
    impl->format->interrupt_callback.opaque = this;
    // Every playlist and segment the open asks for comes through our opener.
    impl->format->opaque = this;
    libraryOpen_ = impl->format->io_open;
    impl->format->io_open = &MediaDecoder::openThunk;
    libraryClose_ = impl->format->io_close2;
    impl->format->io_close2 = &MediaDecoder::closeThunk;
    if (!restarts_) restarts_ = std::make_unique<HlsRestarts>();
    restarts_->clear();
    opensInOpen_ = 0;
    overBounds_ = false;
    inOpen_ = true;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", network ? kNetworkProtocols : kLocalProtocols, 0);
    if (network) setNetworkOptions(&options);
    int opened = avformat_open_input(&impl->format, path.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        inOpen_ = false;
        impl->format = nullptr;   // freed by the failed open
        secureInput_ = nullptr;
        return fail(error, "the input cannot be opened");
    }
    const int found = avformat_find_stream_info(impl->format, nullptr);
    inOpen_ = false;
    if (found < 0 || overBounds_) return fail(error, "no stream information");
    if (impl->format->iformat && std::strcmp(impl->format->iformat->name, "hls") == 0) findRestartsOfHls(*impl);

    int subtitles = 0;
    for (unsigned i = 0; i < impl->format->nb_streams; ++i) {
        AVStream* stream = impl->format->streams[i];
        stream->discard = AVDISCARD_ALL;
        switch (stream->codecpar->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) {
                if (impl->artworkStream < 0) impl->artworkStream = static_cast<int>(i);
            } else if (impl->videoStream < 0 && !impl->video) {
                if (overPixelCap(stream->codecpar->width, stream->codecpar->height))
                    return fail(error, "the video frame is too large");
                impl->video = openCodec(stream, codecThreads_, containerRate(stream));
                if (impl->video) impl->videoStream = static_cast<int>(i);
            }
            break;
        case AVMEDIA_TYPE_AUDIO:
            if (impl->audioStream < 0 && !impl->audio) {
                impl->audio = openCodec(stream, codecThreads_, 0);
                if (impl->audio) {
                    impl->audioStream = static_cast<int>(i);
                    impl->stampedRate = impl->audio->sample_rate;
                }
            }
            break;
        case AVMEDIA_TYPE_SUBTITLE: ++subtitles; break;
        default: break;
        }
    }
    if (impl->videoStream < 0 && impl->audioStream < 0) return fail(error, "no usable stream");
    impl->frame = av_frame_alloc();
    if (!impl->frame) return fail(error, "a frame cannot be allocated");

    if (impl->audioStream >= 0 && !impl->fitResampler(impl->audio->ch_layout, impl->audio->sample_fmt,
                                                      impl->audio->sample_rate, sampleRate_, channels_))
        return fail(error, "the resampler cannot be set up");

    double start = 0;
    int timed = impl->videoStream >= 0 ? impl->videoStream : impl->audioStream;
    if (impl->stream(timed)->start_time != AV_NOPTS_VALUE)
        start = streamSeconds(impl->stream(timed)->start_time, impl->stream(timed)->time_base);
    double earliest = start;
    for (int index : {impl->videoStream, impl->audioStream}) {
        if (index < 0 || impl->stream(index)->start_time == AV_NOPTS_VALUE) continue;
        earliest = std::min(earliest, streamSeconds(impl->stream(index)->start_time, impl->stream(index)->time_base));
    }
    if (impl->videoStream >= 0) impl->stream(impl->videoStream)->discard = AVDISCARD_DEFAULT;
    if (impl->audioStream >= 0) impl->stream(impl->audioStream)->discard = AVDISCARD_DEFAULT;
    if (impl->artworkStream >= 0) impl->stream(impl->artworkStream)->discard = AVDISCARD_DEFAULT;
    impl->findParts();
    if (impl->videoStream >= 0) {
        AVStream* stream = impl->stream(impl->videoStream);
        double rate = containerRate(stream);
        bool inOrder = false;
        if (rate <= 0 && ((rate = judgeRate(*impl, &inOrder)) >= kFewPicturesASecond || inOrder)) {
            // Nothing was decoded yet: the codec opens again, with frame threads, or for slides
            // whose pictures come in order, each picture out as it comes.
            avcodec_free_context(&impl->video);
            impl->video = openCodec(stream, codecThreads_, rate, inOrder && rate < kFewPicturesASecond);
            if (!impl->video) return fail(error, "the video codec cannot be opened");
        }
        if (rate > 0) impl->fps = rate;
        frameWidth_ = impl->video->width;
        frameHeight_ = impl->video->height;
    }

    // A lesson of parts lasts as long as they together do: the last ends its shift on.
    duration_ = impl->format->duration == AV_NOPTS_VALUE
                    ? kUnknownDuration
                    : static_cast<double>(impl->format->duration) / AV_TIME_BASE +
                          (impl->parts.empty() ? 0 : impl->parts.back().shift);
    startTime_ = start;
    earliestStart_ = earliest;
    position_ = 0;
    readPosition_ = 0;
    eof_ = false;
    subtitleStreams_ = subtitles;
    validVideo_ = impl->videoStream >= 0;
    validAudio_ = impl->audioStream >= 0;
    impl_ = std::move(impl);
    return true;
}

// A finished HLS lesson's playlist (of its one variant), read again whole: where its clock restarts.
void MediaDecoder::findRestartsOfHls(Impl& impl)
{
    std::string url = impl.format->url ? impl.format->url : path_;
    std::string text = readPlaylist(impl.format, url);
    const std::string variant = HlsRestarts::onlyVariant(text, url);
    if (!variant.empty()) text = readPlaylist(impl.format, url = variant);
    const int64_t first = impl.format->start_time == AV_NOPTS_VALUE
                              ? 0
                              : av_rescale(impl.format->start_time, 90000, AV_TIME_BASE);
    restarts_->read(text, url, first);
}

// A playlist's text, within the bound of its bytes (empty past it, or when it cannot be read).
std::string MediaDecoder::readPlaylist(AVFormatContext* format, const std::string& url)
{
    AVIOContext* input = nullptr;
    AVDictionary* options = nullptr;
    if (isNetworkPath(url)) setNetworkOptions(&options);
    const int opened = libraryOpen_(format, &input, url.c_str(), AVIO_FLAG_READ, &options);
    av_dict_free(&options);
    if (opened < 0 || !input) return {};
    std::string text;
    unsigned char chunk[16384];
    for (int read; text.size() <= static_cast<size_t>(kMostPlaylistBytes) &&
                   (read = avio_read(input, chunk, sizeof chunk)) > 0;)
        text.append(reinterpret_cast<const char*>(chunk), static_cast<size_t>(read));
    libraryClose_(format, input);
    return text.size() > static_cast<size_t>(kMostPlaylistBytes) ? std::string() : text;
}

// The pictures a second, from the first pictures' timestamps: those within a second of the first,
// counted once a later one is read. The packets read for it are held, to be read again first.
// 0 when the input ends or the bound is reached before a picture a second on (a rate unknown).
// *inOrder: a rate was judged and every picture read was decoded at its own time (none reordered).
double MediaDecoder::judgeRate(Impl& impl, bool* inOrder)
{
    bool reordered = false;
    const AVRational base = impl.stream(impl.videoStream)->time_base;
    double first = NAN;
    int pictures = 0;
    size_t bytes = 0;
    for (int packets = 0; packets < kRatePackets && bytes < kRateBytes; ++packets) {
        PacketPtr packet(av_packet_alloc());
        if (!packet) return 0;
        startRead();
        const int read = av_read_frame(impl.format, packet.get());
        reading_ = false;
        if (read < 0) return 0;
        bytes += static_cast<size_t>(std::max(packet->size, 0));
        const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        const bool picture = packet->stream_index == impl.videoStream && ts != AV_NOPTS_VALUE;
        if (picture) reordered = reordered || (packet->dts != AV_NOPTS_VALUE && packet->dts != packet->pts);
        impl.held.push_back(std::move(packet));
        if (!picture) continue;
        const double at = streamSeconds(ts, base);
        if (std::isnan(first)) first = at;
        if (at >= first + 1) {
            *inOrder = !reordered;
            return pictures;
        }
        ++pictures;
    }
    return 0;
}

void MediaDecoder::markClosed()
{
    validVideo_ = false;
    validAudio_ = false;
}

void MediaDecoder::closeFile()
{
    markClosed();
    secureInput_ = nullptr;
    impl_.reset();
    subtitleStreams_ = 0;
    duration_ = 0;
    startTime_ = 0;
    earliestStart_ = 0;
    frameWidth_ = 0;
    frameHeight_ = 0;
}

bool MediaDecoder::setupVideoFrameFormat(VideoFrameFormat format)
{
    bool planar420 = impl_ && impl_->video &&
                     (impl_->video->pix_fmt == AV_PIX_FMT_YUV420P || impl_->video->pix_fmt == AV_PIX_FMT_YUVJ420P);
    frameFormat_ = format == VideoFrameFormat::YUV && planar420 ? VideoFrameFormat::YUV : VideoFrameFormat::RGB;
    return frameFormat_ == format;
}

std::vector<MovieFrameRef> MediaDecoder::decodeFrames(double minDuration)
{
    DecodeBatch batch;
    batch.minDuration = minDuration;
    if (!impl_ || (!validVideo_ && !validAudio_)) return {};
    // A read that failed before the end is taken up again where it stopped.
    if (readFailed_) resumeAfterReadError();
    while (!batch.finished) {
        PacketQueue::Entry entry;
        ReadResult read = readPacket(&entry);
        if (read == ReadResult::End) {
            drain(batch);
            break;
        }
        if (read == ReadResult::Failed) break;
        if (read == ReadResult::Packet) decodePacket(entry.packet.get(), batch);
    }
    return std::move(batch.frames);
}

MediaDecoder::ReadResult MediaDecoder::readPacket(PacketQueue::Entry* entry)
{
    if (!impl_ || (!validVideo_ && !validAudio_)) return ReadResult::End;
    PacketPtr packet(av_packet_alloc());
    if (!packet) return ReadResult::Failed;
    if (!impl_->held.empty()) {
        packet = std::move(impl_->held.front());
        impl_->held.pop_front();
    } else {
        startRead();
        int read = av_read_frame(impl_->format, packet.get());
        reading_ = false;
        if (read < 0) {
            if (!endsTheMedia(read)) {
                readFailed_ = true;
                return ReadResult::Failed;
            }
            eof_ = true;
            return ReadResult::End;
        }
    }
    impl_->placeInPart(*packet);
    placePacket(*packet);
    const int index = packet->stream_index;
    const bool counted = index == (impl_->videoStream >= 0 ? impl_->videoStream : impl_->audioStream);
    if (index != impl_->videoStream && index != impl_->artworkStream &&
        (index != impl_->audioStream || !decodeAudio_))
        return ReadResult::Skipped;
    entry->kind = PacketQueue::Kind::Packet;
    entry->stream = index == impl_->videoStream   ? PacketQueue::Stream::Pictures
                    : index == impl_->audioStream ? PacketQueue::Stream::Sound
                                                  : PacketQueue::Stream::Other;
    entry->duration = 0;
    if (counted) {
        AVRational base = impl_->stream(index)->time_base;
        entry->duration = packet->duration > 0 ? streamSeconds(packet->duration, base)
                          : index == impl_->videoStream ? 1.0 / impl_->fps
                                                        : 0;
        int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (ts != AV_NOPTS_VALUE) readPosition_ = std::max(readPosition_.load(), streamSeconds(ts, base));
    }
    entry->packet = std::move(packet);
    return ReadResult::Packet;
}

// A stream whose clock jumps while the other's runs on at the same place in the input (the sound's
// recorder restarted alone, a capture of the pictures paused while the narration went on) is
// placed afresh against the other: its timestamps go on from where it ended. Where both jump
// (the recorder restarted), the spans take it up as they are decoded.
void MediaDecoder::placePacket(AVPacket& packet)
{
    const int side = packet.stream_index == impl_->videoStream   ? 0
                     : packet.stream_index == impl_->audioStream ? 1
                                                                 : -1;
    const int64_t ts = packetTime(packet);
    if (side < 0 || ts == AV_NOPTS_VALUE) return;
    const bool both = impl_->videoStream >= 0 && impl_->audioStream >= 0 && decodeAudio_;
    Impl::PacketClock& own = impl_->packetClocks[side];
    Impl::PacketClock& other = impl_->packetClocks[1 - side];
    const AVRational base = impl_->stream(packet.stream_index)->time_base;
    shiftPacket(packet, own.offset);
    double at = streamSeconds(ts + own.offset, base);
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
        at = streamSeconds(ts + own.offset, base);
    }
    const double duration = packet.duration > 0 ? streamSeconds(packet.duration, base)
                            : side == 0         ? 1.0 / impl_->fps
                                                : 0;
    own.end = at + duration;
    own.last = at;
    if (!std::isnan(other.last)) own.relation = at - other.last;
}

// Whether that stream's next packet (read ahead and held, to be read again first) jumps too.
bool MediaDecoder::nextJumps(int side)
{
    const int index = side == 0 ? impl_->videoStream : impl_->audioStream;
    const Impl::PacketClock& clock = impl_->packetClocks[side];
    for (size_t i = 0; i < kLookAheadPackets; ++i) {
        if (i == impl_->held.size()) {
            PacketPtr packet(av_packet_alloc());
            if (!packet) return false;
            startRead();
            const int read = av_read_frame(impl_->format, packet.get());
            reading_ = false;
            if (read < 0) return false;   // met again by the next read
            impl_->held.push_back(std::move(packet));
        }
        const AVPacket& next = *impl_->held[i];
        const int64_t ts = packetTime(next);
        if (next.stream_index != index || ts == AV_NOPTS_VALUE) continue;
        return clockJumped(clock.end, streamSeconds(ts + clock.offset, impl_->stream(index)->time_base));
    }
    return false;
}

bool MediaDecoder::levelLaggingStream()
{
    if (!impl_ || impl_->videoStream < 0 || impl_->audioStream < 0) return false;
    const double soundAhead = impl_->packetClocks[1].last - impl_->packetClocks[0].last;
    if (std::isnan(soundAhead) || std::fabs(soundAhead) <= kClockJumpBack) return false;
    const int side = soundAhead < 0 ? 1 : 0;
    Impl::PacketClock& behind = impl_->packetClocks[side];
    const AVRational base = impl_->stream(side == 0 ? impl_->videoStream : impl_->audioStream)->time_base;
    const int64_t by = timestampOf(std::fabs(soundAhead), base);
    behind.offset += by;
    behind.end += streamSeconds(by, base);
    behind.last += streamSeconds(by, base);
    behind.relation = NAN;
    return true;
}

std::vector<MovieFrameRef> MediaDecoder::decode(const AVPacket* packet)
{
    DecodeBatch batch;
    batch.minDuration = kUnknownDuration;
    if (impl_ && (validVideo_ || validAudio_)) decodePacket(packet, batch);
    return std::move(batch.frames);
}

std::vector<MovieFrameRef> MediaDecoder::drainDecoders(size_t mostPictures)
{
    DecodeBatch batch;
    batch.minDuration = kUnknownDuration;
    batch.mostPictures = mostPictures;
    if (impl_ && (validVideo_ || validAudio_)) {
        if (!impl_->drained) drain(batch);
        else if (impl_->video) drainPictures(batch);
    }
    return std::move(batch.frames);
}

std::vector<MovieFrameRef> MediaDecoder::drainPictures(size_t mostPictures)
{
    DecodeBatch batch;
    batch.minDuration = kUnknownDuration;
    batch.mostPictures = mostPictures;
    if (impl_ && impl_->video && validVideo_) drainPictures(batch);
    return std::move(batch.frames);
}

void MediaDecoder::drainPictures(DecodeBatch& batch)
{
    if (!picturesDrained_) {
        picturesDrained_ = true;
        picturesHeld_ = avcodec_send_packet(impl_->video, nullptr) == 0;
    }
    if (picturesHeld_) receiveVideo(batch);
}

bool MediaDecoder::picturesToDrain() const { return validVideo_ && (!picturesDrained_ || picturesHeld_); }

void MediaDecoder::restartDecoding(double dropUpTo)
{
    if (!impl_) return;
    deliveredAtRestart_ = framesDelivered_.load();
    impl_->drained = false;
    picturesDrained_ = false;
    picturesHeld_ = false;
    impl_->deliveredUpTo = dropUpTo;
    impl_->restartSpans();
    if (impl_->video) avcodec_flush_buffers(impl_->video);
    if (impl_->audio) avcodec_flush_buffers(impl_->audio);
    if (impl_->resampler) swr_init(impl_->resampler);
}

// A dropped connection or a failed read of network media before its duration is not its end;
// an interrupted read (the pane is leaving) is, so nothing waits on it.
bool MediaDecoder::endsTheMedia(int readResult) const
{
    if (readResult == AVERROR_EOF || readResult == AVERROR_EXIT || !isNetwork()) return true;
    double reached = readPosition_ - startTime_;
    return duration_ >= kUnknownDuration || reached >= duration_ - kEndSlack;
}

void MediaDecoder::resumeAfterReadError() { resumeAfter(position_); }

void MediaDecoder::resumeAfter(double position)
{
    seekInput(position);
    restartDecoding(position);
}

void MediaDecoder::decodePacket(const AVPacket* packet, DecodeBatch& batch)
{
    if (packet->stream_index == impl_->videoStream) {
        if (avcodec_send_packet(impl_->video, packet) == 0) receiveVideo(batch);
    } else if (packet->stream_index == impl_->audioStream) {
        if (decodeAudio_ && avcodec_send_packet(impl_->audio, packet) == 0) receiveAudio(batch);
    } else if (packet->stream_index == impl_->artworkStream) {
        auto artwork = std::make_shared<ArtworkFrame>();
        artwork->picture.assign(reinterpret_cast<const char*>(packet->data), packet->size);
        batch.frames.push_back(std::move(artwork));
    }
}

// At the end of input the codecs give back the frames they still hold (frame threads keep a few).
void MediaDecoder::drain(DecodeBatch& batch)
{
    if (impl_->drained) return;
    impl_->drained = true;
    if (impl_->video) drainPictures(batch);
    if (impl_->audio && decodeAudio_ && avcodec_send_packet(impl_->audio, nullptr) == 0) receiveAudio(batch);
}

void MediaDecoder::receiveVideo(DecodeBatch& batch)
{
    AVFrame* decoded = impl_->frame;
    AVRational base = impl_->stream(impl_->videoStream)->time_base;
    bool full = batch.pictures >= batch.mostPictures;
    while (!full && avcodec_receive_frame(impl_->video, decoded) == 0) {
        ++framesDecoded_;
        auto frame = std::make_shared<VideoFrame>();
        frame->width = decoded->width;
        frame->height = decoded->height;
        frame->fullRange = isFullRange(decoded);
        frame->bt709 = isBt709(decoded);
        bool yuv = frameFormat_ == VideoFrameFormat::YUV &&
                   (decoded->format == AV_PIX_FMT_YUV420P || decoded->format == AV_PIX_FMT_YUVJ420P);
        if (yuv) {
            frame->format = VideoFrameFormat::YUV;
            frame->picture = shareFrame(av_frame_clone(decoded));
        } else {
            AVFrame* rgb = impl_->convertToRgb(decoded);
            if (!rgb) {
                av_frame_unref(decoded);
                continue;
            }
            frame->picture = shareFrame(rgb);
        }
        int64_t ts = decoded->best_effort_timestamp;
        frame->position = ts == AV_NOPTS_VALUE ? position_.load() : streamSeconds(ts, base);
        if (frame->position <= impl_->deliveredUpTo + kSameInstant) {
            av_frame_unref(decoded);
            continue;
        }
        if (decoded->pkt_duration > 0)
            frame->duration = streamSeconds(decoded->pkt_duration, base) + decoded->repeat_pict * 0.5 * av_q2d(base);
        else
            frame->duration = 1.0 / impl_->fps;
        av_frame_unref(decoded);
        frame->span = impl_->spanOf(frame->position, impl_->pictureEnd, impl_->pictureSpan, impl_->soundSpan);
        impl_->pictureEnd = frame->position + frame->duration;
        position_ = frame->position;
        batch.counted += frame->duration;
        batch.frames.push_back(std::move(frame));
        ++framesDelivered_;
        if (batch.counted > batch.minDuration) batch.finished = true;
        full = ++batch.pictures >= batch.mostPictures;
    }
    // A drained codec that gave all it held gives nothing more.
    if (picturesDrained_ && !full) picturesHeld_ = false;
}

void MediaDecoder::receiveAudio(DecodeBatch& batch)
{
    AVFrame* decoded = impl_->frame;
    AVRational base = impl_->stream(impl_->audioStream)->time_base;
    while (avcodec_receive_frame(impl_->audio, decoded) == 0) {
        ++framesDecoded_;
        if (!impl_->fitResampler(decoded->ch_layout, decoded->format, decoded->sample_rate, sampleRate_, channels_)) {
            av_frame_unref(decoded);
            continue;
        }
        int capacity = swr_get_out_samples(impl_->resampler, decoded->nb_samples);
        auto frame = std::make_shared<AudioFrame>();
        frame->samples.resize(static_cast<size_t>(capacity) * channels_);
        uint8_t* out = reinterpret_cast<uint8_t*>(frame->samples.data());
        int made = swr_convert(impl_->resampler, &out, capacity, const_cast<const uint8_t**>(decoded->extended_data),
                               decoded->nb_samples);
        if (made <= 0) {
            av_frame_unref(decoded);
            continue;
        }
        frame->samples.resize(static_cast<size_t>(made) * channels_);
        const double lastEnd = impl_->soundEnd;
        placeSound(*frame, *decoded, base);
        frame->span = impl_->spanOf(frame->position, lastEnd, impl_->soundSpan, impl_->pictureSpan);
        av_frame_unref(decoded);
        if (frame->position + frame->duration <= impl_->deliveredUpTo + kSameInstant) continue;
        if (!validVideo_) {
            position_ = frame->position;
            batch.counted += frame->duration;
        }
        batch.frames.push_back(std::move(frame));
        ++framesDelivered_;
        if (!validVideo_ && batch.counted > batch.minDuration) batch.finished = true;
    }
}

// The demuxer stamps sound packets with durations at the rate the stream opened with, and makes
// up the timestamps between the container's own from them. Once the rate has changed those
// are wrong (ahead, then back at the next true one): a frame then lasts as long as its own
// samples and follows on from where the one before ended.
void MediaDecoder::placeSound(AudioFrame& frame, const AVFrame& decoded, AVRational base)
{
    const int64_t ts = decoded.best_effort_timestamp;
    const double next = impl_->soundEnd;
    double position = ts != AV_NOPTS_VALUE ? streamSeconds(ts, base) : std::isnan(next) ? position_.load() : next;
    double duration = decoded.pkt_duration > 0 ? streamSeconds(decoded.pkt_duration, base)
                                               : static_cast<double>(frame.samples.size()) / channels_ / sampleRate_;
    if (decoded.sample_rate > 0 && decoded.sample_rate != impl_->stampedRate) {
        duration = static_cast<double>(decoded.nb_samples) / decoded.sample_rate;
        if (!std::isnan(next) && std::fabs(position - next) < kSoundJump) position = next;
    }
    frame.position = position;
    frame.duration = duration;
    impl_->soundEnd = position + duration;
}

void MediaDecoder::seek(double position)
{
    seekInput(position);
    restartDecoding(-1e300);
}

void MediaDecoder::seekInput(double position)
{
    position_ = position;
    readPosition_ = position;
    eof_ = false;
    readFailed_ = false;
    if (!impl_) return;
    seekTo(position);
}

void MediaDecoder::seekTo(double position)
{
    impl_->held.clear();
    for (auto& clock : impl_->packetClocks) clock = Impl::PacketClock();
    impl_->restartParts();
    if (!impl_->parts.empty()) {
        seekInParts(position);
        return;
    }
    int index = impl_->videoStream >= 0 ? impl_->videoStream : impl_->audioStream;
    // To the start, every stream is read from its first packet: the seek goes by the sound
    // when it starts before the pictures (a demuxer moves the others to where that one lands),
    // and the sound before the first keyframe is kept.
    const bool fromStart = position <= earliestStart_ + kSameInstant;
    const bool soundFirst = fromStart && decodeAudio_ && impl_->audioStream >= 0 && impl_->videoStream >= 0 &&
                            earliestStart_ < startTime_ - kSameInstant;
    if (soundFirst) index = impl_->audioStream;
    // HLS drops every packet up to the first of the seek's stream at or past its target by
    // decoding time, and refuses targets below the first it read: to the start it goes by the
    // pictures at the lowest target it takes, which keeps the first keyframe.
    const bool segmented = impl_->format->iformat && std::strcmp(impl_->format->iformat->name, "hls") == 0;
    if (fromStart && segmented && impl_->videoStream >= 0) {
        if (seekToLowestTaken(impl_->format, impl_->videoStream, startTime_, startTime_ - kDecodingLead))
            findKeyframeAtOrBefore(startTime_, true);
        return;
    }
    bool sought = seekStream(index, position);
    // A raw stream has no timestamps to seek by: its start is still its first byte.
    if (!sought && position <= startTime_) av_seek_frame(impl_->format, -1, 0, AVSEEK_FLAG_BYTE);
    if (sought && impl_->videoStream >= 0) findKeyframeAtOrBefore(position, soundFirst);
}

// In a lesson of parts a time names one place only by its part: the seek goes by bytes, to where
// the target lies in its part's bytes as it lies in the part's time, and from somewhat before
// that reads on to the last keyframe at or before the target in that part (further back from
// where it began when none came before the target, down to the part's start). To the start,
// reading begins at the first byte, the sound before the first picture with it.
void MediaDecoder::seekInParts(double position)
{
    const auto& parts = impl_->parts;
    const size_t p = impl_->partAt(position);
    const Impl::Part& part = parts[p];
    const int64_t partEnd = p + 1 < parts.size() ? parts[p + 1].byteStart : INT64_MAX;
    const int64_t end = p + 1 < parts.size() ? partEnd : avio_size(impl_->format->pb);
    const double target = position - part.shift;
    const double length = part.rawEnd - part.rawStart;
    const double bytesASecond = length > 0 ? static_cast<double>(end - part.byteStart) / length : 0;
    const double into = std::max(0.0, target - part.rawStart);
    auto byteAt = [&](double seconds) { return std::min(end, part.byteStart + static_cast<int64_t>(seconds * bytesASecond)); };
    if (position <= earliestStart_ + kSameInstant || impl_->videoStream < 0) {
        // Sound alone has no keyframes to look for.
        av_seek_frame(impl_->format, -1, position <= earliestStart_ + kSameInstant ? 0 : byteAt(into), AVSEEK_FLAG_BYTE);
        return;
    }
    const AVRational base = impl_->stream(impl_->videoStream)->time_base;
    double lead = kSeekLeadSeconds;
    for (int attempt = 0; attempt < kPartSeekAttempts; ++attempt, lead *= 2) {
        const int64_t from = byteAt(std::max(0.0, into - lead));
        impl_->held.clear();
        if (av_seek_frame(impl_->format, -1, from, AVSEEK_FLAG_BYTE) < 0) return;
        double first = target + 1;
        // Before the part's first keyframe, that keyframe is where it starts.
        if (readToKeyframeHolding(base, target, &first, nullptr, partEnd) || from <= part.byteStart) return;
    }
}

// One seek by the timing stream: the demuxer moves every stream with it.
bool MediaDecoder::seekStream(int index, double position)
{
    return av_seek_frame(impl_->format, index, timestampOf(position, impl_->stream(index)->time_base),
                         AVSEEK_FLAG_BACKWARD) >= 0;
}

// Demuxers land in different places: a container with an index on the keyframe at or before
// the target, MPEG-TS on whatever packet lies before it, HLS at the start of a segment. From
// where it landed, reading goes forward to the last keyframe at or before the target; when the
// first keyframe it meets lies past the target, the seek goes further back, down to before the
// start time (with B-frames the first keyframe is decoded before the first picture's time).
void MediaDecoder::findKeyframeAtOrBefore(double target, bool keepSound)
{
    AVRational base = impl_->stream(impl_->videoStream)->time_base;
    const double lowest = startTime_ - kDecodingLead;
    double from = target;
    double step = 1;
    for (int attempt = 0; attempt < kKeyframeSearches; ++attempt) {
        // Reading that ends before a keyframe (a target past the last one) goes back too.
        double found = target + 1;
        if (readToKeyframe(base, target, &found, keepSound) || from <= lowest) return;
        impl_->held.clear();
        from = std::max(lowest, std::min(from, found) - step);
        step *= 2;
        if (!seekStream(impl_->videoStream, from)) return;
    }
}

// Reads to the last video keyframe at or before the target and holds it with what follows it,
// up to the first picture past the target; true when there is one. Otherwise holds the first
// keyframe read (its time in *first), if any. Sound read before the first keyframe is held
// ahead of it when asked for.
bool MediaDecoder::readToKeyframe(AVRational base, double target, double* first, bool keepSound)
{
    std::deque<PacketPtr> sound;
    bool found = readToKeyframeHolding(base, target, first, keepSound ? &sound : nullptr);
    while (!sound.empty()) {
        impl_->held.push_front(std::move(sound.back()));
        sound.pop_back();
    }
    return found;
}

bool MediaDecoder::readToKeyframeHolding(AVRational base, double target, double* first, std::deque<PacketPtr>* sound,
                                         int64_t partEnd)
{
    bool found = false;
    for (int packets = 0; packets < kKeyframeSearchPackets; ++packets) {
        PacketPtr packet(av_packet_alloc());
        if (!packet) return found;
        startRead();
        int read = av_read_frame(impl_->format, packet.get());
        reading_ = false;
        if (read < 0) return found;
        // The next part's clock has restarted: nothing there is at or before the target.
        if (packet->pos >= partEnd) {
            if (found) impl_->held.push_back(std::move(packet));
            return found;
        }
        const bool video = packet->stream_index == impl_->videoStream;
        if (video && (packet->flags & AV_PKT_FLAG_KEY)) {
            int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            double at = ts == AV_NOPTS_VALUE ? startTime_.load() : streamSeconds(ts, base);
            if (at <= target + kSameInstant) {
                impl_->held.clear();
                impl_->held.push_back(std::move(packet));
                found = true;
                continue;
            }
            if (!found) *first = at;
            impl_->held.push_back(std::move(packet));
            return found;
        }
        if (impl_->held.empty()) {
            // Before the first keyframe pictures are not decodable; sound is.
            if (sound && packet->stream_index == impl_->audioStream) sound->push_back(std::move(packet));
            continue;
        }
        // No keyframe at or before the target comes after a picture decoded past it.
        int64_t decodedAt = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        const bool past = video && decodedAt != AV_NOPTS_VALUE && streamSeconds(decodedAt, base) > target + kSameInstant;
        impl_->held.push_back(std::move(packet));
        if (past) return found;
    }
    return found;
}

}  // namespace platform
