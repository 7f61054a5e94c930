#include "platform/media/player/MediaReader.h"

#include "platform/base/Log.h"
#include "platform/media/player/ContainerSpan.h"
#include "platform/media/player/DecryptingInput.h"
#include "platform/media/player/HlsRestarts.h"
#include "platform/media/player/LookInput.h"
#include "platform/media/player/StreamTime.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/base64.h>
#include <libavutil/opt.h>
}

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {

using streamtime::clockJumped;
using streamtime::kClockJumpBack;
using streamtime::kSameInstant;
using streamtime::packetTime;
using streamtime::shiftPacket;
using streamtime::timestampOf;

namespace {

// Redirects and HLS segments may go through these; "tcp" and "tls" only beneath an http(s)
// address, never as its own scheme. Encrypted segments are decrypted by us (DecryptingInput).
constexpr const char* kNetworkProtocols = "http,https,tcp,tls";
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
// A stream's clock that jumps is looked at against the other's next packet, read ahead at most
// this far (the packets are held and read again first).
constexpr size_t kLookAheadPackets = 256;
// The first pictures' timestamps are counted over the first second to judge their rate, reading
// at most this many packets and bytes ahead for it (held and read again first).
constexpr int kRatePackets = 4096;
constexpr size_t kRateBytes = 8 << 20;
// A seek into a part starts reading this many of the part's seconds before the target's byte
// (in proportion to the part's bytes), further back each time no keyframe at or before it came.
constexpr double kSeekLeadSeconds = 2;
constexpr int kPartSeekAttempts = 8;
// Past what was read of a lesson whose parts are not known, a clock this far behind where the
// bytes place it has restarted on the way (nearer, the bytes a second only vary).
constexpr double kUnseenRestart = 10;
// Sound placed afresh ahead of the picture on screen goes this far ahead of it: what is decoded
// ahead of the fill.
constexpr double kLevelLead = 0.5;
// A read that fails within this of the duration is the end of the media.
constexpr double kEndSlack = 0.5;
// Until a lesson of parts is read to its end, its duration stays this far ahead of what was read:
// the end rule (panes back to the start once 1-3 s remain) never meets a lesson that goes on.
constexpr double kProvisionalAhead = 4;
// A seek that waits for the look asks again for the interruption this often.
constexpr std::chrono::milliseconds kLookWaitStep{50};
// The look beside playback runs at the lowest priority.
constexpr int kLookNice = 19;
// FFmpeg's own reconnection of a dropped http(s) transfer waits at most this long (seconds)
// between attempts before the read fails.
constexpr const char* kReconnectDelayMax = "4";
// A transfer that brings no byte for this long fails (microseconds): a server that sends its
// headers and then nothing.
constexpr const char* kReadTimeout = "10000000";
// What an open may make before it counts as failed: the playlists and segments it opens
// (a normal HLS lesson opens a few playlists and a few segments); a playlist's bytes are bound
// as KeptPlaylists reads them.
constexpr int kOpensInAnOpen = 64;
// Certificates of https media are checked against the system's store.
constexpr const char* kCaFile = "/etc/ssl/certs/ca-certificates.crt";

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

std::string& trustedCertificates()
{
    static std::string* file = new std::string;   // set by tests only, before any open
    return *file;
}

bool refuse(std::string* error, const char* reason)
{
    if (error) *error = reason;
    return false;
}

// The bytes of a file the HLS reader asks an input for (a segment that is a range of one):
// the offset and end it passes to the http layer.
HlsRestarts::Range rangeAskedFor(const AVDictionary* options)
{
    HlsRestarts::Range range;
    const AVDictionaryEntry* offset = av_dict_get(options, "offset", nullptr, 0);
    const AVDictionaryEntry* end = av_dict_get(options, "end_offset", nullptr, 0);
    if (offset) range.offset = std::max<int64_t>(0, std::strtoll(offset->value, nullptr, 10));
    if (end) range.length = std::max<int64_t>(0, std::strtoll(end->value, nullptr, 10) - range.offset);
    return range;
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

bool isHls(const AVFormatContext* format)
{
    return format->iformat && std::strcmp(format->iformat->name, "hls") == 0;
}

}  // namespace

MediaReader::MediaReader()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(&logFromLibrary); });
}

MediaReader::~MediaReader() { close(); }

bool MediaReader::isNetworkPath(const std::string& path)
{
    std::string scheme = schemeOf(path);
    return !scheme.empty() && scheme != "file";
}

void MediaReader::trustCertificatesForTest(const std::string& caFile) { trustedCertificates() = caFile; }

// A dropped connection is taken up again by the http layer at the byte it stopped at, and
// https is only spoken to a server whose certificate is valid for its host. A transfer whose
// server takes no ranges (or whose answer the layer took for an interim one) is not taken up:
// asked again it would start over from the first byte, and a server that answers each request
// with an interim answer first would be asked again without end, hundreds of times a second.
void MediaReader::setNetworkOptions(AVDictionary** options)
{
    av_dict_set(options, "reconnect", "1", 0);
    av_dict_set(options, "reconnect_streamed", "0", 0);
    av_dict_set(options, "reconnect_on_network_error", "1", 0);
    av_dict_set(options, "reconnect_delay_max", kReconnectDelayMax, 0);
    av_dict_set(options, "rw_timeout", kReadTimeout, 0);
    // HLS reuses no connection behind our opener's back: each playlist (a live one's reloads
    // too) and segment is opened through it.
    av_dict_set(options, "http_persistent", "0", 0);
    av_dict_set(options, "tls_verify", "1", 0);
    av_dict_set(options, "ca_file", trustedCertificates().empty() ? kCaFile : trustedCertificates().c_str(), 0);
}

bool MediaReader::open(const std::string& path, std::string* error)
{
    close();
    path_ = path;
    std::string scheme = schemeOf(path);
    bool network = !scheme.empty() && scheme != "file";
    if (path.empty() || (network && scheme != "http" && scheme != "https"))
        return refuse(error, "the input cannot be opened");
    if (network) {
        static std::once_flag once;
        std::call_once(once, [] { avformat_network_init(); });
    }
    if (!restarts_) restarts_ = std::make_unique<HlsRestarts>();
    restarts_->clear();
    segments_.clear();
    playlists_.clear();
    overBounds_ = false;
    AVFormatContext* format = openInput(path, nullptr, network ? kNetworkProtocols : kLocalProtocols);
    if (!format) return refuse(error, "the input cannot be opened");
    format_ = format;
    open_ = true;
    watchRedirects();
    inOpen_ = true;
    const int found = avformat_find_stream_info(format_, nullptr);
    inOpen_ = false;
    if (found < 0 || overBounds_) return refuse(error, "no stream information");
    if (isHls(format_)) findRestartsOfHls();
    return true;
}

// An input opened through our opener and within the open's bounds, its header read (the format
// given, else probed); null when it cannot be.
AVFormatContext* MediaReader::openInput(const std::string& url, const AVInputFormat* kind, const char* protocols)
{
    AVFormatContext* format = avformat_alloc_context();
    if (!format) return nullptr;
    format->interrupt_callback.callback = &MediaReader::interruptThunk;
    format->interrupt_callback.opaque = this;
    // Every playlist and segment the open asks for comes through our opener.
    format->opaque = this;
    libraryOpen_ = format->io_open;
    format->io_open = &MediaReader::openThunk;
    libraryClose_ = format->io_close2;
    format->io_close2 = &MediaReader::closeThunk;
    opensInOpen_ = 0;
    inOpen_ = true;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", protocols, 0);
    if (isNetwork()) setNetworkOptions(&options);
    const int opened = avformat_open_input(&format, url.c_str(), kind, &options);
    av_dict_free(&options);
    inOpen_ = false;
    return opened < 0 ? nullptr : format;
}

void MediaReader::close()
{
    stopLook();
    secureInput_ = nullptr;
    segments_.clear();
    held_.clear();
    readSinceSeek_ = true;
    seekFoundNothing_ = false;
    open_ = false;
    avformat_close_input(&format_);
    playlists_.clear();
    videoStream_ = audioStream_ = artworkStream_ = -1;
    fps_ = 25;
    for (auto& clock : packetClocks_) clock = PacketClock();
    firstPicture_ = NAN;
    handedSetup_.clear();
    parts_.clear();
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
    furthestByte_ = 0;
    eof_ = false;
    containerDuration_ = std::isnan(span.duration) ? kUnknownDuration : span.duration;
    parts_.begin(format_, timed == video ? 0 : 1, span.start, span.end);
    timingId_ = format_->streams[timed]->id;
    lookKind_ = format_->iformat;
    fileSize_ = format_->pb ? avio_size(format_->pb) : 0;
    pictureLength_ = timed == video ? 1.0 / fps_ : 0;
    // A file's parts cost a few reads; a network address's are looked for once playback has begun.
    if (parts_.tracked() && !isNetwork()) {
        parts_.take(TsParts::look(format_, timed, pictureLength_));
        lookTaken_ = true;
    }
    lookWanted_ = parts_.tracked() && !lookTaken_;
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
    // Until the look has told the parts, the file's bytes tell the lesson's length as those read
    // tell the time read.
    const double read = furthestRead_ - startTime_;
    if (parts_.tracked() && !lookTaken_ && !eof_ && furthestByte_ > 0 && read > 0 && fileSize_ > furthestByte_)
        known = std::max(known, read * static_cast<double>(fileSize_) / static_cast<double>(furthestByte_));
    durationSettled_ = !parts_.tracked() || lookTaken_ || eof_;
    duration_ = known;
}

void MediaReader::lookBeside()
{
    if (!lookWanted_ || lookBegun_) return;
    std::lock_guard lock(lookMutex_);
    if (!lookWanted_ || lookBegun_ || stopLook_) return;
    lookBegun_ = true;
    lookThread_ = std::thread([this, pictureLength = pictureLength_.load()] { runLook(pictureLength); });
}

int MediaReader::lookInterruptThunk(void* opaque)
{
    auto* self = static_cast<MediaReader*>(opaque);
    if (self->stopLook_ || self->lookRefused_) return 1;
    // Its input is watched as playback's is: over its budget, or redirected from https to plain http.
    if (const LookInput* input = self->lookInput_)
        if (input->overBudget() || leftHttps(self->path_.c_str(), input->opened())) return 1;
    return self->interrupt_ && self->interrupt_() ? 1 : 0;
}

// The look reads the lesson on an input of its own, so that playback's reading goes on meanwhile:
// opened through the reader's own door (the same opener, options and rules, its context carrying
// the reader), read as the open's input format, within a budget of its own. A look that is
// refused, spends its budget or is stopped finds nothing.
void MediaReader::runLook(double pictureLength)
{
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kLookNice);
    std::vector<TsParts::Part> found;
    AVFormatContext* format = avformat_alloc_context();
    AVIOContext* opened = nullptr;
    AVDictionary* options = nullptr;
    if (format) {
        format->interrupt_callback.callback = &MediaReader::lookInterruptThunk;
        format->interrupt_callback.opaque = this;
        format->opaque = this;
        format->io_open = &MediaReader::openThunk;
        format->io_close2 = &MediaReader::closeThunk;
        av_opt_set(format, "protocol_whitelist", kNetworkProtocols, 0);
        // FFmpeg's opener looks at the context's address; its open sets it again.
        format->url = av_strdup(path_.c_str());
        setNetworkOptions(&options);
        lookContext_ = format;
    }
    const bool lookOpened =
        format && format->url && openThunk(format, &opened, path_.c_str(), AVIO_FLAG_READ, &options) >= 0 && opened;
    if (format) av_freep(&format->url);
    if (lookOpened) {
        LookInput input(opened);
        lookInput_ = &input;
        bool complete = false;
        if (input.context()) {
            format->pb = input.context();
            format->flags |= AVFMT_FLAG_CUSTOM_IO;
            // A failed open frees the context.
            AVFormatContext* reading = format;
            format = nullptr;
            if (avformat_open_input(&reading, path_.c_str(), lookKind_, nullptr) >= 0) {
                found = lookAt(reading, pictureLength);
                complete = !input.overBudget() && !lookInterruptThunk(this);
                avformat_close_input(&reading);
            }
        }
        if (!complete) found.clear();
        lookInput_ = nullptr;
        closeMeasured(&opened);
    }
    lookContext_ = nullptr;
    av_dict_free(&options);
    avformat_free_context(format);
    std::lock_guard lock(lookMutex_);
    lookFound_ = stopLook_ ? std::vector<TsParts::Part>() : std::move(found);
    lookDone_ = true;
    lookDoneChanged_.notify_all();
}

// The parts of the lesson on the look's input, by its timing stream (none when it has none).
std::vector<TsParts::Part> MediaReader::lookAt(AVFormatContext* format, double pictureLength) const
{
    int index = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        format->streams[i]->discard = AVDISCARD_ALL;
        if (format->streams[i]->id == timingId_ && index < 0) index = static_cast<int>(i);
    }
    if (index < 0) return {};
    format->streams[index]->discard = AVDISCARD_DEFAULT;
    return TsParts::look(format, index, pictureLength);
}

// What the look found joins what reading has learnt. wait: until the look is done (it begins
// now if it has not), unless the pane leaves.
void MediaReader::takeLook(bool wait)
{
    if (!lookWanted_ || lookTaken_ || (!wait && !lookDone_)) return;
    if (wait) lookBeside();
    std::unique_lock lock(lookMutex_);
    if (!lookBegun_) return;
    for (int polls = 0; wait && !lookDone_ && !(interrupt_ && interrupt_()) && polls < lookWaitPolls_; ++polls)
        lookDoneChanged_.wait_for(lock, kLookWaitStep);
    if (!lookDone_) return;
    // A look that found nothing (its input failed) leaves the duration ahead of what is read.
    lookTaken_ = !lookFound_.empty();
    lookWanted_ = false;
    parts_.take(lookFound_);
    lookFound_.clear();
    lock.unlock();
    refreshDuration();
}

void MediaReader::stopLook()
{
    std::thread look;
    {
        std::lock_guard lock(lookMutex_);
        stopLook_ = true;
        look = std::move(lookThread_);
    }
    if (look.joinable()) look.join();
    std::lock_guard lock(lookMutex_);
    stopLook_ = false;
    lookRefused_ = false;
    lookWanted_ = false;
    lookBegun_ = false;
    lookDone_ = false;
    lookFound_.clear();
    lookTaken_ = false;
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
    if (self->overBounds_ || self->redirectedToPlainHttp()) return 1;
    return self->interrupt_ && self->interrupt_() ? 1 : 0;
}

// The http layer follows redirects by itself, to plain http too, and again on a reconnect. It
// polls before every transfer, so an https input whose location went to another scheme is
// stopped there: nothing read from the plain address reaches a demuxer, and a reconnect sends
// no request to it.
bool MediaReader::redirectedToPlainHttp() const
{
    return secureInput_ && secureInput_->pb && leftHttps("https:", secureInput_->pb);
}

// An https input whose location went to another scheme (a redirect the layer followed).
bool MediaReader::leftHttps(const char* url, AVIOContext* input)
{
    if (std::strncmp(url, "https:", 6) != 0 || !input) return false;
    uint8_t* location = nullptr;
    if (av_opt_get(input, "location", AV_OPT_SEARCH_CHILDREN, &location) < 0 || !location) return false;
    // The layer takes tls for exactly this scheme.
    const bool plain = std::strncmp(reinterpret_cast<const char*>(location), "https:", 6) != 0;
    av_free(location);
    return plain;
}

// The open input of an https lesson is watched by the interruption test from here on (never
// while an open is under way: its failure closes the input behind our back, and the redirect
// of each input it makes is looked at as it opens).
void MediaReader::watchRedirects() { secureInput_ = schemeOf(path_) == "https" ? format_ : nullptr; }

int MediaReader::openThunk(AVFormatContext* format, AVIOContext** input, const char* url, int flags,
                           AVDictionary** options)
{
    return static_cast<MediaReader*>(format->opaque)->openWithinBounds(format, input, url, flags, options);
}

// Each input is opened by FFmpeg's own opener, within the open's bounds: a playlist listing
// itself as its variant, or a playlist of a million segments, fails the open instead of
// making requests and memory without end.
int MediaReader::openWithinBounds(AVFormatContext* format, AVIOContext** input, const char* url, int flags,
                                  AVDictionary** options)
{
    HlsRestarts::Range range = rangeAskedFor(options ? *options : nullptr);
    const std::string inner = DecryptingInput::innerAddress(url);
    // A decrypted segment stands at its offset from the first.
    range.skip = !inner.empty();
    const int opened = inner.empty() ? openOne(format, input, url, flags, options, &range.skip)
                                     : openDecrypted(format, input, inner, flags, options);
    if (opened >= 0 && format != lookContext_ && restarts_ && restarts_->any())
        *input = restarts_->wrap(*input, url, range);
    return opened;
}

// An encrypted segment's own address is opened through this same door, its redirects, counts and
// bounds as any input's, and decrypted by us.
int MediaReader::openDecrypted(AVFormatContext* format, AVIOContext** input, const std::string& inner, int flags,
                               AVDictionary** options)
{
    uint8_t key[DecryptingInput::kKeyBytes], iv[DecryptingInput::kKeyBytes];
    if (flags != AVIO_FLAG_READ || !options || !DecryptingInput::takeKeys(options, key, iv)) return AVERROR(EPERM);
    const HlsRestarts::Range range = rangeAskedFor(*options);
    AVIOContext* encrypted = nullptr;
    bool atStart = false;
    const int opened = openOne(format, &encrypted, inner.c_str(), flags, options, &atStart);
    if (opened < 0) return opened;
    // An input that took no offset (a file's) is moved to the segment's bytes here.
    if ((atStart && range.offset > 0 && avio_seek(encrypted, range.offset, SEEK_SET) < 0) ||
        !(*input = DecryptingInput::wrap(encrypted, key, iv, range.offset, range.length))) {
        libraryClose_(format, encrypted);
        return AVERROR(EIO);
    }
    return 0;
}

// One input opened by FFmpeg's own opener; *atStart: it took no offset asked for.
int MediaReader::openOne(AVFormatContext* format, AVIOContext** input, const char* url, int flags,
                         AVDictionary** options, bool* atStart)
{
    // The look's inputs are counted and refused as its own: its refusal stops the look alone.
    const bool look = format == lookContext_;
    if (look ? lookRefused_.load() : overBounds_ || (inOpen_ && ++opensInOpen_ > kOpensInAnOpen))
        return refuseOpen(look);
    // A data address is only the playlist a seek opens the lesson with, never one a server lists.
    if (std::strncmp(url, "data:", 5) == 0 && ownPlaylist_ != url) return AVERROR(EPERM);
    // A playlist this open has read is read again as it was, without a request.
    if (!look)
        if (AVIOContext* kept = playlists_.reopen(url)) {
            *input = kept;
            *atStart = false;
            return 0;
        }
    // What the HLS reader passes on to its inputs lacks some of ours (certificates checked, a
    // segment's dropped transfer taken up at the byte it stopped at).
    if (options && isNetworkPath(url)) {
        AVDictionary* ours = nullptr;
        setNetworkOptions(&ours);
        for (const char* name : {"rw_timeout", "tls_verify", "ca_file", "reconnect", "reconnect_streamed",
                                 "reconnect_on_network_error", "reconnect_delay_max"})
            av_dict_set(options, name, av_dict_get(ours, name, nullptr, 0)->value, AV_DICT_DONT_OVERWRITE);
        av_dict_free(&ours);
    }
    int opened = libraryOpen_(format, input, url, flags, options);
    // An input that took no offset (a file's) is opened at its start, and moved to it by the reader.
    *atStart = options && av_dict_get(*options, "offset", nullptr, 0);
    if (opened >= 0 && leftHttps(url, *input)) {
        closeMeasured(input);
        opened = AVERROR(EPERM);
    }
    // The look reads the lesson as the open found it: a playlist is an answer of another kind.
    if (opened >= 0 && look && KeptPlaylists::startsAsPlaylist(*input)) {
        closeMeasured(input);
        opened = refuseOpen(true);
    } else if (opened >= 0 && (flags & AVIO_FLAG_READ)) {
        // A playlist is read through to measure it, and then read from what was measured.
        switch (playlists_.take(*input, url)) {
        case KeptPlaylists::Taken::NotOne:
        case KeptPlaylists::Taken::Served: break;
        case KeptPlaylists::Taken::Over:
            closeMeasured(input);
            opened = refuseOpen();
            break;
        case KeptPlaylists::Taken::Failed:
            closeMeasured(input);
            opened = AVERROR(EIO);
            break;
        }
    }
    return opened;
}

// The input is let go before it closes: it may be the open's own (an https one's is watched by the
// interruption test, which its close polls).
void MediaReader::closeMeasured(AVIOContext** input)
{
    AVIOContext* measured = *input;
    *input = nullptr;
    avio_close(measured);
}

// Segments are closed here too: one read through a wrapper goes with its wrapper.
int MediaReader::closeThunk(AVFormatContext* format, AVIOContext* input)
{
    auto* self = static_cast<MediaReader*>(format->opaque);
    if (self->playlists_.close(input)) return 0;
    if (self->restarts_)
        if (AVIOContext* inner = self->restarts_->unwrap(input)) input = inner;
    if (AVIOContext* encrypted = DecryptingInput::unwrap(input)) input = encrypted;
    return self->libraryClose_(format, input);
}

int MediaReader::refuseOpen(bool look)
{
    (look ? lookRefused_ : overBounds_) = true;
    return AVERROR(EPERM);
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
    std::string text = playlists_.text(format_->url ? format_->url : path_, &url);
    const std::string variant = HlsRestarts::onlyVariant(text, url);
    if (!variant.empty()) text = playlists_.text(variant, &url);
    const int64_t first =
        format_->start_time == AV_NOPTS_VALUE ? 0 : av_rescale(format_->start_time, 90000, AV_TIME_BASE);
    if (restarts_->read(text, url, first))
        restarts_->setReadingTimescales(timescaleOf(format_, AVMEDIA_TYPE_VIDEO), timescaleOf(format_, AVMEDIA_TYPE_AUDIO));
    if (segments_.read(text, url)) segmentsStart_ = static_cast<double>(first) / 90000;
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
        packetClocks_[side].restartBy = NAN;
    placePacket(*packet);
    if (parts_.addedDuration() != added) refreshDuration();
    if (side == 0 && std::isnan(firstPicture_)) firstPicture_ = packetClocks_[0].last;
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
            if (at >= furthestRead_ && packet->pos > 0) furthestByte_ = std::max(furthestByte_, packet->pos);
            furthestRead_ = std::max(furthestRead_, readPosition_.load());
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
    if (!(packet.flags & AV_PKT_FLAG_KEY) || !restarts_ || !restarts_->any()) return;
    const int64_t ts = packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts;
    if (ts == AV_NOPTS_VALUE) return;
    const std::string setup =
        restarts_->pictureSetupAt(streamtime::seconds(ts, format_->streams[packet.stream_index]->time_base));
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

// A stream whose clock jumps while the other's runs on at the same place in the input (the sound's
// recorder restarted alone, a capture of the pictures paused while the narration went on) is
// placed afresh against the other: its timestamps go on from where it ended. Where both jump
// (the recorder restarted), the spans take it up as they are decoded.
void MediaReader::placePacket(AVPacket& packet)
{
    const int side = sideOf(packet.stream_index);
    const int64_t ts = packetTime(packet);
    if (side < 0 || ts == AV_NOPTS_VALUE) return;
    const bool both = videoStream_ >= 0 && audioStream_ >= 0 && decodeAudio_;
    PacketClock& own = packetClocks_[side];
    PacketClock& other = packetClocks_[1 - side];
    const AVStream& stream = *format_->streams[packet.stream_index];
    const AVRational base = stream.time_base;
    // The other stream's clock is the timing stream's but for its wraps: it is taken on the near
    // side of it (the demuxer keeps each stream's own clock running on across a wrap).
    if (side != (videoStream_ >= 0 ? 0 : 1))
        own.offset += streamtime::wrapsToward(streamtime::seconds(ts + own.offset, base),
                                              std::isnan(other.last) ? startTime_.load() : other.last, stream);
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
                            : side == 0         ? 1.0 / fps_
                                                : 0;
    own.end = at + duration;
    own.last = at;
    if (!std::isnan(other.last)) own.relation = at - other.last;
}

// Whether that stream's next packet (read ahead and held, to be read again first) jumps too.
bool MediaReader::nextJumps(int side)
{
    const int index = side == 0 ? videoStream_ : audioStream_;
    const PacketClock& clock = packetClocks_[side];
    for (size_t i = 0; i < kLookAheadPackets; ++i) {
        if (i == held_.size()) {
            PacketPtr packet(av_packet_alloc());
            if (!packet) return false;
            if (readFrame(packet.get()) < 0) return false;   // met again by the next read
            held_.push_back(std::move(packet));
        }
        const AVPacket& next = *held_[i];
        const int64_t ts = packetTime(next);
        if (next.stream_index != index || ts == AV_NOPTS_VALUE) continue;
        return clockJumped(clock.end, streamtime::seconds(ts + clock.offset, format_->streams[index]->time_base));
    }
    return false;
}

// The stream whose timestamps lie behind the other's at the place read, by more than a clock
// jump, is placed afresh: sound, a little ahead of the picture on screen (its time given), so that
// it goes on with the pictures as they play instead of waiting until they reach the place read;
// pictures, level with the sound there.
double MediaReader::levelLaggingStream(double shown)
{
    if (!format_ || videoStream_ < 0 || audioStream_ < 0) return NAN;
    const double soundAhead = packetClocks_[1].last - packetClocks_[0].last;
    if (std::isnan(soundAhead) || std::fabs(soundAhead) <= kClockJumpBack) return NAN;
    const int side = soundAhead < 0 ? 1 : 0;
    PacketClock& behind = packetClocks_[side];
    // Before a picture is shown, the first one read is the one to come.
    if (!std::isnan(firstPicture_)) shown = std::max(shown, firstPicture_);
    // Sound placed afresh once stays apart from the pictures at the place read by the packets held.
    if (side == 1 && behind.last >= shown - kClockJumpBack) return NAN;
    const double by = side == 1 ? shown + kLevelLead - behind.last : std::fabs(soundAhead);
    const AVRational base = format_->streams[side == 0 ? videoStream_ : audioStream_]->time_base;
    const int64_t moved = timestampOf(by, base);
    behind.offset += moved;
    behind.end += streamtime::seconds(moved, base);
    behind.last += streamtime::seconds(moved, base);
    behind.relation = NAN;
    return side == 1 ? shown : NAN;
}

void MediaReader::seekInput(double position)
{
    readPosition_ = position;
    eof_ = false;
    readFailed_ = false;
    readSinceSeek_ = false;
    seekFoundNothing_ = false;
    if (!format_) return;
    seekTo(position);
}

void MediaReader::seekTo(double position)
{
    held_.clear();
    firstPicture_ = NAN;
    // What was handed on may have been dropped with the packets queued.
    handedSetup_.clear();
    for (auto& clock : packetClocks_) clock = PacketClock();
    // Where a time lies in a lesson of parts is known once its parts are: up to where it was read,
    // as they were learnt; the start is its first byte, whatever they are.
    const bool fromStart = position <= earliestStart_ + kSameInstant;
    if (!fromStart && position > furthestRead_) takeLook(true);
    // Clamped as the pane clamps, by the duration told now (the look's, else the estimate).
    if (!fromStart) position = std::min(position, startTime_ + std::max(0.0, duration_ - 1));
    parts_.restart();
    // Past what was read of a lesson whose parts the look could not tell, a time lies in the
    // file's bytes as what was read lies in its bytes.
    if (!fromStart && parts_.tracked() && !lookTaken_ && (position > furthestRead_ || !parts_.any()) &&
        furthestByte_ > 0) {
        seekByShare(position);
        return;
    }
    if (parts_.any() || (fromStart && lookWanted_)) {
        seekInParts(position);
        return;
    }
    if (segments_.any()) {
        seekBySegments(position);
        return;
    }
    int index = videoStream_ >= 0 ? videoStream_ : audioStream_;
    // To the start, every stream is read from its first packet: the seek goes by the sound
    // when it starts before the pictures (a demuxer moves the others to where that one lands),
    // and the sound before the first keyframe is kept.
    const bool soundFirst = fromStart && decodeAudio_ && audioStream_ >= 0 && videoStream_ >= 0 &&
                            earliestStart_ < startTime_ - kSameInstant;
    if (soundFirst) index = audioStream_;
    // HLS drops every packet up to the first of the seek's stream at or past its target by
    // decoding time, and refuses targets below the first it read: to the start it goes by the
    // pictures at the lowest target it takes, which keeps the first keyframe.
    if (fromStart && isHls(format_) && videoStream_ >= 0) {
        if (seekToLowestTaken(format_, videoStream_, startTime_, startTime_ - kDecodingLead))
            findKeyframeAtOrBefore(startTime_, true);
        return;
    }
    bool sought = seekStream(index, position);
    // A raw stream has no timestamps to seek by: its start is still its first byte.
    if (!sought && position <= startTime_) av_seek_frame(format_, -1, 0, AVSEEK_FLAG_BYTE);
    if (sought && videoStream_ >= 0) findKeyframeAtOrBefore(position, soundFirst);
}

// In a lesson of parts a time names one place only by its part: the seek goes by bytes, to where
// the target lies in its part's bytes as it lies in the part's time, and from somewhat before
// that reads on to the last keyframe at or before the target in that part (further back from
// where it began when none came before the target, down to the part's start). To the start,
// reading begins at the first byte, the sound before the first picture with it.
void MediaReader::seekInParts(double position)
{
    const TsParts::Place place = parts_.placeOf(position, avio_size(format_->pb));
    if (position <= earliestStart_ + kSameInstant || videoStream_ < 0) {
        // Sound alone has no keyframes to look for.
        av_seek_frame(format_, -1, position <= earliestStart_ + kSameInstant ? 0 : place.byteAt(place.into),
                      AVSEEK_FLAG_BYTE);
        return;
    }
    const AVRational base = format_->streams[videoStream_]->time_base;
    double lead = kSeekLeadSeconds;
    for (int attempt = 0; attempt < kPartSeekAttempts; ++attempt, lead *= 2) {
        const int64_t from = place.byteAt(std::max(0.0, place.into - lead));
        held_.clear();
        if (av_seek_frame(format_, -1, from, AVSEEK_FLAG_BYTE) < 0) return;
        double first = place.target + 1;
        // Before the part's first keyframe, that keyframe is where it starts.
        if (readToKeyframeHolding(base, place.target, &first, nullptr, place.partEnd) || from <= place.byteStart)
            return;
    }
}

// The byte that lies as far into the file as the time, at the bytes a second read so far; from a
// little before it, reading goes on to the last keyframe at or before the target (or the first
// after it). Where the pictures' clock read there lies far behind the estimate, a restart lies
// between, unseen, and the estimate places the clock; where it goes back on the way, the
// part read goes on from where the last ended.
void MediaReader::seekByShare(double position)
{
    const double read = furthestRead_ - startTime_;
    const int64_t size = avio_size(format_->pb);
    if (read <= 0 || size <= 0) return;
    const double bytesASecond = static_cast<double>(furthestByte_) / read;
    const double into = std::max(0.0, position - startTime_ - kSeekLeadSeconds);
    const int64_t byte = std::min<int64_t>(size - 1, static_cast<int64_t>(into * bytesASecond));
    if (av_seek_frame(format_, -1, byte, AVSEEK_FLAG_BYTE) < 0 || videoStream_ < 0) return;
    const AVRational base = format_->streams[videoStream_]->time_base;
    double shift = NAN, previous = NAN;
    bool found = false;
    for (int packets = 0; packets < kKeyframeSearchPackets; ++packets) {
        PacketPtr packet(av_packet_alloc());
        if (!packet || readFrame(packet.get()) < 0) return;
        const int64_t ts = packetTime(*packet);
        if (packet->stream_index != videoStream_ || ts == AV_NOPTS_VALUE || packet->pos < 0) {
            if (!held_.empty()) held_.push_back(std::move(packet));
            continue;
        }
        const double raw = streamtime::seconds(ts, base);
        if (std::isnan(shift)) {
            shift = parts_.shiftAt(packet->pos);
            const double estimate = position - kSeekLeadSeconds;
            if (packet->pos > furthestByte_ && raw + shift < estimate - kUnseenRestart) {
                shift = estimate - raw;
                parts_.assume(packet->pos, raw, shift);
            }
        } else if (raw < previous - kClockJumpBack) {
            if (found) {
                held_.push_back(std::move(packet));
                return;
            }
            shift += previous + pictureLength_ - raw;
            parts_.assume(packet->pos, raw, shift);
        }
        previous = raw;
        const double at = raw + shift;
        const bool key = packet->flags & AV_PKT_FLAG_KEY;
        if (key && at <= position + kSameInstant) {
            held_.clear();
            held_.push_back(std::move(packet));
            found = true;
            continue;
        }
        if (held_.empty() && !key) continue;   // not decodable before the first keyframe
        const bool past = at > position + kSameInstant;
        held_.push_back(std::move(packet));
        if (past) return;
    }
}

// A lesson in fragmented MP4 segments is opened afresh from the segment that holds the time and
// read on to the last keyframe at or before it there (from the segment before when the first
// keyframe lies past it). To the start, reading begins with the first segment, sound and all.
void MediaReader::seekBySegments(double position)
{
    const bool fromStart = position <= earliestStart_ + kSameInstant;
    size_t segment = fromStart ? 0 : segments_.segmentAt(position - segmentsStart_);
    for (int attempt = 0; attempt < 2; ++attempt, --segment) {
        if (!reopenAt(segment)) {
            // Reading on from where the input was would play what the seek left.
            seekFoundNothing_ = true;
            return;
        }
        if (fromStart || videoStream_ < 0) return;
        double first = position + 1;
        if (readToKeyframe(format_->streams[videoStream_]->time_base, position, &first, false) || segment == 0) return;
    }
}

// The lesson opened afresh from that segment on, from a playlist of ours: its streams as before,
// its inputs opened within the open's bounds. False, with the input as it was, when it cannot be.
bool MediaReader::reopenAt(size_t segment)
{
    const std::string text = segments_.playlistFrom(segment);
    std::string coded(AV_BASE64_SIZE(text.size()), '\0');
    if (!av_base64_encode(coded.data(), static_cast<int>(coded.size()), reinterpret_cast<const uint8_t*>(text.data()),
                          static_cast<int>(text.size())))
        return false;
    coded.resize(std::strlen(coded.c_str()));
    ownPlaylist_ = "data:application/vnd.apple.mpegurl;base64," + coded;
    held_.clear();
    const std::string protocols = std::string(isNetwork() ? kNetworkProtocols : kLocalProtocols) + ",data";
    AVFormatContext* fresh = openInput(ownPlaylist_, av_find_input_format("hls"), protocols.c_str());
    ownPlaylist_.clear();
    if (!fresh) return false;
    for (int index : {videoStream_, audioStream_, artworkStream_}) {
        if (index < 0) continue;
        const AVStream* was = format_->streams[index];
        if (static_cast<unsigned>(index) >= fresh->nb_streams ||
            fresh->streams[index]->codecpar->codec_type != was->codecpar->codec_type ||
            av_cmp_q(fresh->streams[index]->time_base, was->time_base) != 0) {
            avformat_close_input(&fresh);
            return false;
        }
    }
    for (unsigned i = 0; i < fresh->nb_streams; ++i)
        fresh->streams[i]->discard = i < format_->nb_streams ? format_->streams[i]->discard : AVDISCARD_ALL;
    std::swap(format_, fresh);
    watchRedirects();
    avformat_close_input(&fresh);
    return true;
}

// One seek by the timing stream: the demuxer moves every stream with it.
bool MediaReader::seekStream(int index, double position)
{
    return av_seek_frame(format_, index, timestampOf(position, format_->streams[index]->time_base),
                         AVSEEK_FLAG_BACKWARD) >= 0;
}

// Demuxers land in different places: a container with an index on the keyframe at or before
// the target, MPEG-TS on whatever packet lies before it, HLS at the start of a segment. From
// where it landed, reading goes forward to the last keyframe at or before the target; when the
// first keyframe it meets lies past the target, the seek goes further back, down to before the
// start time (with B-frames the first keyframe is decoded before the first picture's time).
void MediaReader::findKeyframeAtOrBefore(double target, bool keepSound)
{
    AVRational base = format_->streams[videoStream_]->time_base;
    const double lowest = startTime_ - kDecodingLead;
    double from = target;
    double step = 1;
    for (int attempt = 0; attempt < kKeyframeSearches; ++attempt) {
        // Reading that ends before a keyframe (a target past the last one) goes back too.
        double found = target + 1;
        if (readToKeyframe(base, target, &found, keepSound) || from <= lowest) return;
        held_.clear();
        from = std::max(lowest, std::min(from, found) - step);
        step *= 2;
        if (!seekStream(videoStream_, from)) return;
    }
}

// Reads to the last video keyframe at or before the target and holds it with what follows it,
// up to the first picture past the target; true when there is one. Otherwise holds the first
// keyframe read (its time in *first), if any. Sound read before the first keyframe is held
// ahead of it when asked for.
bool MediaReader::readToKeyframe(AVRational base, double target, double* first, bool keepSound)
{
    std::deque<PacketPtr> sound;
    bool found = readToKeyframeHolding(base, target, first, keepSound ? &sound : nullptr);
    while (!sound.empty()) {
        held_.push_front(std::move(sound.back()));
        sound.pop_back();
    }
    return found;
}

bool MediaReader::readToKeyframeHolding(AVRational base, double target, double* first, std::deque<PacketPtr>* sound,
                                        int64_t partEnd)
{
    bool found = false;
    for (int packets = 0; packets < kKeyframeSearchPackets; ++packets) {
        PacketPtr packet(av_packet_alloc());
        if (!packet) return found;
        if (readFrame(packet.get()) < 0) return found;
        // The next part's clock has restarted: nothing there is at or before the target.
        if (packet->pos >= partEnd) {
            if (found) held_.push_back(std::move(packet));
            return found;
        }
        const bool video = packet->stream_index == videoStream_;
        if (video && (packet->flags & AV_PKT_FLAG_KEY)) {
            int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            double at = ts == AV_NOPTS_VALUE ? startTime_.load() : streamtime::seconds(ts, base);
            if (at <= target + kSameInstant) {
                held_.clear();
                held_.push_back(std::move(packet));
                found = true;
                continue;
            }
            if (!found) *first = at;
            held_.push_back(std::move(packet));
            return found;
        }
        if (held_.empty()) {
            // Before the first keyframe pictures are not decodable; sound is.
            if (sound && packet->stream_index == audioStream_) sound->push_back(std::move(packet));
            continue;
        }
        // No keyframe at or before the target comes after a picture decoded past it.
        int64_t decodedAt = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        const bool past =
            video && decodedAt != AV_NOPTS_VALUE && streamtime::seconds(decodedAt, base) > target + kSameInstant;
        held_.push_back(std::move(packet));
        if (past) return found;
    }
    return found;
}

}  // namespace platform
