#include "platform/media/player/MediaDoor.h"

#include "platform/media/player/DecryptingInput.h"
#include "platform/media/player/HlsRestarts.h"
#include "platform/media/player/ResumingInput.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/base64.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace platform {

namespace {

// A transfer that brings no byte for this long fails (microseconds): a server that sends its
// headers and then nothing.
constexpr const char* kReadTimeout = "10000000";
// What an open may make before it counts as failed: the playlists and segments it opens
// (a normal HLS lesson opens a few playlists and a few segments); a playlist's bytes are bound
// as KeptPlaylists reads them.
constexpr int kOpensInAnOpen = 64;
// Fetches of a reloaded (live) playlist that failed one after another (no answer, an error, no
// playlist) before the reading stops: the HLS reader asks again at each read, without end.
constexpr int kFailedReloadsInARow = 4;
// Certificates of https media are checked against the system's store.
constexpr const char* kCaFile = "/etc/ssl/certs/ca-certificates.crt";
// The http layer's own ways of asking again, each off.
constexpr const char* kLayersReconnections[] = {"reconnect", "reconnect_streamed", "reconnect_on_network_error",
                                                "reconnect_at_eof"};

std::string& trustedCertificates()
{
    static std::string* file = new std::string;   // set by tests only, before any open
    return *file;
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

}  // namespace

MediaDoor::MediaDoor(int (*interrupt)(void*), void* interruptOpaque)
    : interrupt_(interrupt), interruptOpaque_(interruptOpaque), restarts_(std::make_unique<HlsRestarts>())
{
}

MediaDoor::~MediaDoor() = default;

std::string MediaDoor::schemeOf(const std::string& path)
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

bool MediaDoor::isNetworkPath(const std::string& path)
{
    std::string scheme = schemeOf(path);
    return !scheme.empty() && scheme != "file";
}

void MediaDoor::trustCertificatesForTest(const std::string& caFile) { trustedCertificates() = caFile; }

// A dropped connection is taken up again at the byte it stopped at by the door, never by the http
// layer unseen: each request made for an input is asked for first, and counted against the bound
// of whoever reads it (ResumingInput). https is only spoken to a server whose certificate is valid
// for its host.
void MediaDoor::setNetworkOptions(AVDictionary** options)
{
    for (const char* name : kLayersReconnections) av_dict_set(options, name, "0", 0);
    av_dict_set(options, "rw_timeout", kReadTimeout, 0);
    // HLS reuses no connection behind our opener's back: each playlist (a live one's reloads
    // too) and segment is opened through it.
    av_dict_set(options, "http_persistent", "0", 0);
    av_dict_set(options, "tls_verify", "1", 0);
    av_dict_set(options, "ca_file", trustedCertificates().empty() ? kCaFile : trustedCertificates().c_str(), 0);
}

void MediaDoor::beginOpen()
{
    restarts_->clear();
    playlists_.clear();
    overBounds_ = false;
    failedReloads_ = 0;
}

AVFormatContext* MediaDoor::openInput(const std::string& url, const AVInputFormat* kind, const char* protocols,
                                      bool network)
{
    AVFormatContext* format = avformat_alloc_context();
    if (!format) return nullptr;
    format->interrupt_callback.callback = interrupt_;
    format->interrupt_callback.opaque = interruptOpaque_;
    libraryOpen_ = format->io_open;
    libraryClose_ = format->io_close2;
    // Every playlist and segment the open asks for comes through our opener.
    admit(format);
    opensInOpen_ = 0;
    inOpen_ = true;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", protocols, 0);
    if (network) setNetworkOptions(&options);
    AVIOContext* own = openOwn(format, url, &options);
    if (own) {
        format->pb = own;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    // A failed open frees the context, and leaves its input to us.
    const int opened = own ? avformat_open_input(&format, url.c_str(), kind, &options) : AVERROR(EIO);
    av_dict_free(&options);
    inOpen_ = false;
    if (opened >= 0) return format;
    if (!own) avformat_free_context(format);
    closeOwn(own);
    return nullptr;
}

// The lesson's own input is opened as any other, through our opener and within the open's bounds,
// and handed to the library as the context's: were the library to open it, it would close it
// itself, so it could not be one taken up by the door.
AVIOContext* MediaDoor::openOwn(AVFormatContext* format, const std::string& url, AVDictionary** options)
{
    // FFmpeg's opener looks at the context's address and protocols; its open sets the address again.
    const AVDictionaryEntry* protocols = av_dict_get(*options, "protocol_whitelist", nullptr, 0);
    if (!protocols || av_opt_set(format, "protocol_whitelist", protocols->value, 0) < 0 ||
        !(format->url = av_strdup(url.c_str())))
        return nullptr;
    AVDictionary* asked = nullptr;
    AVIOContext* input = nullptr;
    av_dict_copy(&asked, *options, 0);
    if (openThunk(format, &input, url.c_str(), AVIO_FLAG_READ, &asked) < 0) input = nullptr;
    av_dict_free(&asked);
    av_freep(&format->url);
    return input;
}

void MediaDoor::closeInput(AVFormatContext** format)
{
    if (!format || !*format) return;
    AVIOContext* own = (*format)->pb;
    avformat_close_input(format);
    closeOwn(own);
}

void MediaDoor::closeOwn(AVIOContext* input)
{
    if (AVIOContext* read = unwrapped(input)) avio_close(read);
}

AVFormatContext* MediaDoor::openOwnPlaylist(const std::string& text, bool network)
{
    std::string coded(AV_BASE64_SIZE(text.size()), '\0');
    if (!av_base64_encode(coded.data(), static_cast<int>(coded.size()), reinterpret_cast<const uint8_t*>(text.data()),
                          static_cast<int>(text.size())))
        return nullptr;
    coded.resize(std::strlen(coded.c_str()));
    ownPlaylist_ = "data:application/vnd.apple.mpegurl;base64," + coded;
    const std::string protocols = std::string(network ? kNetworkProtocols : kLocalProtocols) + ",data";
    AVFormatContext* fresh = openInput(ownPlaylist_, av_find_input_format("hls"), protocols.c_str(), network);
    ownPlaylist_.clear();
    return fresh;
}

void MediaDoor::admit(AVFormatContext* format)
{
    format->opaque = this;
    format->io_open = &MediaDoor::openThunk;
    format->io_close2 = &MediaDoor::closeThunk;
}

// The http layer follows redirects by itself, to plain http too, and again on a reconnect. It
// polls before every transfer, so an https input whose location went to another scheme is
// stopped there: nothing read from the plain address reaches a demuxer, and a reconnect sends
// no request to it.
bool MediaDoor::redirectedToPlainHttp() const
{
    return secureInput_ && secureInput_->pb && leftHttps("https:", secureInput_->pb);
}

bool MediaDoor::leftHttps(const char* url, AVIOContext* input)
{
    if (std::strncmp(url, "https:", 6) != 0 || !input) return false;
    uint8_t* location = nullptr;
    if (av_opt_get(input, "location", AV_OPT_SEARCH_CHILDREN, &location) < 0 || !location) return false;
    // The layer takes tls for exactly this scheme.
    const bool plain = std::strncmp(reinterpret_cast<const char*>(location), "https:", 6) != 0;
    av_free(location);
    return plain;
}

// Never while an open is under way: its failure closes the input behind our back, and the redirect
// of each input it makes is looked at as it opens.
void MediaDoor::watchRedirects(AVFormatContext* format, const std::string& path)
{
    secureInput_ = schemeOf(path) == "https" ? format : nullptr;
}

int MediaDoor::openThunk(AVFormatContext* format, AVIOContext** input, const char* url, int flags,
                         AVDictionary** options)
{
    return static_cast<MediaDoor*>(format->opaque)->openWithinBounds(format, input, url, flags, options);
}

// Each input is opened by FFmpeg's own opener, within the open's bounds: a playlist listing
// itself as its variant, or a playlist of a million segments, fails the open instead of
// making requests and memory without end.
int MediaDoor::openWithinBounds(AVFormatContext* format, AVIOContext** input, const char* url, int flags,
                                AVDictionary** options)
{
    // The HLS reader asks for a key with the byte range of the segment it first reads with it: a
    // key is a file of its own, asked for whole (a range past its 16 bytes is refused).
    if (options && playlists_.isKey(url)) {
        av_dict_set(options, "offset", nullptr, 0);
        av_dict_set(options, "end_offset", nullptr, 0);
    }
    HlsRestarts::Range range = rangeAskedFor(options ? *options : nullptr);
    const std::string inner = DecryptingInput::innerAddress(url);
    // A decrypted segment stands at its offset from the first.
    range.skip = !inner.empty();
    const int opened = inner.empty() ? openOne(format, input, url, flags, options, &range.skip)
                                     : openDecrypted(format, input, inner, flags, options);
    if (opened >= 0 && format != lookContext_ && restarts_->any()) *input = restarts_->wrap(*input, url, range);
    return opened;
}

// An encrypted segment's own address is opened through this same door, its redirects, counts and
// bounds as any input's, and decrypted by us.
int MediaDoor::openDecrypted(AVFormatContext* format, AVIOContext** input, const std::string& inner, int flags,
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
        closeThunk(format, encrypted);
        return AVERROR(EIO);
    }
    return 0;
}

// One input opened by FFmpeg's own opener; *atStart: it took no offset asked for.
int MediaDoor::openOne(AVFormatContext* format, AVIOContext** input, const char* url, int flags,
                       AVDictionary** options, bool* atStart)
{
    // The look's inputs are counted and refused as its own: its refusal stops the look alone.
    const bool look = format == lookContext_;
    if (!mayAsk(look)) return AVERROR(EPERM);
    // A data address is only the playlist a seek opens the lesson with, never one a server lists.
    if (std::strncmp(url, "data:", 5) == 0 && ownPlaylist_ != url) return AVERROR(EPERM);
    // A playlist this open has read is read again as it was, without a request.
    if (!look)
        if (AVIOContext* kept = playlists_.reopen(url)) {
            *input = kept;
            *atStart = false;
            return 0;
        }
    // What the HLS reader passes on to its inputs lacks some of ours (certificates checked), and
    // never has the http layer take a transfer up: the door does, each request counted.
    const bool network = isNetworkPath(url);
    const bool resumed = network && (flags & AVIO_FLAG_READ);
    if (options && network) {
        AVDictionary* ours = nullptr;
        setNetworkOptions(&ours);
        for (const char* name : {"rw_timeout", "tls_verify", "ca_file"})
            av_dict_set(options, name, av_dict_get(ours, name, nullptr, 0)->value, AV_DICT_DONT_OVERWRITE);
        av_dict_free(&ours);
        for (const char* name : kLayersReconnections) av_dict_set(options, name, "0", 0);
    }
    std::shared_ptr<AVDictionary> asked;
    if (resumed) {
        AVDictionary* copy = nullptr;
        if (options) av_dict_copy(&copy, *options, 0);
        asked.reset(copy, [](AVDictionary* dictionary) { av_dict_free(&dictionary); });
    }
    const int64_t offset = rangeAskedFor(options ? *options : nullptr).offset;
    int opened = libraryOpen_(format, input, url, flags, options);
    // An input that took no offset (a file's) is opened at its start, and moved to it by the reader.
    *atStart = options && av_dict_get(*options, "offset", nullptr, 0);
    if (opened >= 0 && leftHttps(url, *input)) {
        closeMeasured(input);
        opened = AVERROR(EPERM);
    }
    const bool reload = !look && (flags & AVIO_FLAG_READ) && playlists_.isReloaded(url);
    bool answered = false;
    if (opened >= 0 && resumed) {
        if (AVIOContext* wrapped = resumable(format, *input, url, offset, asked, look)) {
            *input = wrapped;
        } else {
            closeMeasured(input);
            opened = AVERROR(ENOMEM);
        }
    }
    // The look reads the lesson as the open found it: a playlist is an answer of another kind.
    if (opened >= 0 && look && KeptPlaylists::startsAsPlaylist(*input)) {
        closeMeasured(input);
        opened = refuseOpen(true);
    } else if (opened >= 0 && (flags & AVIO_FLAG_READ)) {
        // A playlist is read through to measure it, and then read from what was measured.
        const KeptPlaylists::Taken taken = playlists_.take(*input, url);
        answered = taken == KeptPlaylists::Taken::Served;
        switch (taken) {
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
    if (reload) countReload(answered, opened);
    return opened;
}

// A reload that brought no playlist counts, one after another, towards the reading's end; the
// reading's own interruption is no answer of the server's.
void MediaDoor::countReload(bool answered, int opened)
{
    if (answered) {
        failedReloads_ = 0;
    } else if (opened != AVERROR_EXIT && ++failedReloads_ >= kFailedReloadsInARow) {
        refuseOpen();
    }
}

// The input is let go before it closes: it may be the open's own (an https one's is watched by the
// interruption test, which its close polls).
void MediaDoor::closeMeasured(AVIOContext** input)
{
    AVIOContext* measured = *input;
    *input = nullptr;
    if (AVIOContext* read = ResumingInput::unwrap(measured)) measured = read;
    avio_close(measured);
}

// An input taken up by the door after a dropped transfer: asked for again from the byte reached,
// with the options it was asked with, each request counted against whoever reads it.
AVIOContext* MediaDoor::resumable(AVFormatContext* format, AVIOContext* opened, const char* url, int64_t offset,
                                  std::shared_ptr<AVDictionary> asked, bool look)
{
    auto reopen = [this, format, address = std::string(url), asked](int64_t from) -> AVIOContext* {
        AVDictionary* options = nullptr;
        av_dict_copy(&options, asked.get(), 0);
        av_dict_set_int(&options, "offset", from, 0);
        AVIOContext* fresh = nullptr;
        const int opened = libraryOpen_(format, &fresh, address.c_str(), AVIO_FLAG_READ, &options);
        av_dict_free(&options);
        if (opened < 0 || !fresh) return nullptr;
        if (leftHttps(address.c_str(), fresh)) closeMeasured(&fresh);
        return fresh;
    };
    auto close = [](AVIOContext* input) { avio_close(input); };
    // The look counts its seeks itself (LookInput).
    return ResumingInput::wrap(opened, offset, reopen, close, [this, look] { return mayAsk(look); }, !look);
}

// One more request for an input of the look's or of the open's, within its bounds.
bool MediaDoor::mayAsk(bool look)
{
    if (look ? lookRefused_.load() : overBounds_ || (inOpen_ && ++opensInOpen_ > kOpensInAnOpen)) {
        refuseOpen(look);
        return false;
    }
    return true;
}

// Segments are closed here too: one read through a wrapper goes with its wrapper.
int MediaDoor::closeThunk(AVFormatContext* format, AVIOContext* input)
{
    auto* self = static_cast<MediaDoor*>(format->opaque);
    AVIOContext* read = self->unwrapped(input);
    return read ? self->libraryClose_(format, read) : 0;
}

// The input read beneath an input of the door's, its wrappers freed; null when none is left to close.
AVIOContext* MediaDoor::unwrapped(AVIOContext* input)
{
    if (!input || playlists_.close(input)) return nullptr;
    if (AVIOContext* inner = restarts_->unwrap(input)) input = inner;
    if (AVIOContext* encrypted = DecryptingInput::unwrap(input)) input = encrypted;
    if (AVIOContext* read = ResumingInput::unwrap(input)) input = read;
    return input;
}

int MediaDoor::refuseOpen(bool look)
{
    (look ? lookRefused_ : overBounds_) = true;
    return AVERROR(EPERM);
}

}  // namespace platform
