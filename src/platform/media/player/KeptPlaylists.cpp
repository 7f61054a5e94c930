#include "platform/media/player/KeptPlaylists.h"

#include "platform/media/player/HlsPlaylist.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace platform {

// An input made by reopen: its bytes, where it stands in them, and what the HLS reader asks of
// an http input beneath it (its location, against which the playlist's addresses are made whole).
struct KeptPlaylists::Reader {
    struct Options {
        const AVClass* avClass;
        char* location;
    } options;
    std::shared_ptr<const std::string> text;
    int64_t at = 0;
};

namespace {

constexpr const char* kPlaylistTag = "#EXTM3U";
constexpr int kReadChunk = 16384;

const AVOption kReaderOptions[] = {
    {"location", "where the playlist was read from", offsetof(KeptPlaylists::Reader::Options, location),
     AV_OPT_TYPE_STRING, {.str = nullptr}, 0, 0, AV_OPT_FLAG_DECODING_PARAM, nullptr},
    {nullptr, nullptr, 0, AV_OPT_TYPE_FLAGS, {.i64 = 0}, 0, 0, 0, nullptr},
};

AVClass optionsClass()
{
    AVClass kind{};
    kind.class_name = "KeptPlaylist";
    kind.item_name = av_default_item_name;
    kind.option = kReaderOptions;
    kind.version = LIBAVUTIL_VERSION_INT;
    return kind;
}
const AVClass kOptionsClass = optionsClass();

// The input's options are found beneath it, as an http input's are in its protocol's context.
void* optionsOf(void* input, void* previous)
{
    if (previous) return nullptr;
    auto* reader = static_cast<KeptPlaylists::Reader*>(static_cast<AVIOContext*>(input)->opaque);
    return reader ? &reader->options : nullptr;
}

AVClass inputClass()
{
    AVClass kind{};
    kind.class_name = "KeptPlaylistInput";
    kind.item_name = av_default_item_name;
    kind.version = LIBAVUTIL_VERSION_INT;
    kind.child_next = optionsOf;
    return kind;
}
const AVClass kInputClass = inputClass();

int readKept(void* opaque, uint8_t* buffer, int size)
{
    auto* reader = static_cast<KeptPlaylists::Reader*>(opaque);
    const int64_t left = static_cast<int64_t>(reader->text->size()) - reader->at;
    if (left <= 0) return AVERROR_EOF;
    const int read = static_cast<int>(std::min<int64_t>(left, size));
    std::memcpy(buffer, reader->text->data() + reader->at, static_cast<size_t>(read));
    reader->at += read;
    return read;
}

int64_t seekKept(void* opaque, int64_t offset, int whence)
{
    auto* reader = static_cast<KeptPlaylists::Reader*>(opaque);
    const auto size = static_cast<int64_t>(reader->text->size());
    if (whence & AVSEEK_SIZE) return size;
    whence &= ~AVSEEK_FORCE;
    const int64_t to = whence == SEEK_SET ? offset
                       : whence == SEEK_CUR ? reader->at + offset
                       : whence == SEEK_END ? size + offset
                                            : -1;
    if (to < 0 || to > size) return AVERROR(EINVAL);
    reader->at = to;
    return to;
}

// The input, read through, serves the bytes read from its start again out of its own buffer
// (which it frees as it frees any); once they are read it reads on where it ended, at its end.
bool serveFromStart(AVIOContext* input, const std::string& bytes)
{
    const size_t size = std::max<size_t>(bytes.size(), 1);
    auto* buffer = static_cast<unsigned char*>(av_malloc(size));
    if (!buffer) return false;
    std::memcpy(buffer, bytes.data(), bytes.size());
    av_free(input->buffer);
    input->buffer = input->buf_ptr = input->buf_ptr_max = buffer;
    input->buffer_size = static_cast<int>(size);
    input->buf_end = buffer + bytes.size();
    input->pos = static_cast<int64_t>(bytes.size());
    input->eof_reached = 0;
    input->error = 0;
    return true;
}

// Neither a finished playlist nor a master playlist is ever fetched again by the HLS reader.
bool neverReloaded(const std::string& text, const std::string& address)
{
    const HlsPlaylist playlist = HlsPlaylist::read(text, address);
    return playlist.finished || playlist.variantTags > 0;
}

std::string locationOf(AVIOContext* input, const std::string& address)
{
    uint8_t* location = nullptr;
    if (av_opt_get(input, "location", AV_OPT_SEARCH_CHILDREN, &location) < 0 || !location) return address;
    std::string found(reinterpret_cast<const char*>(location));
    av_free(location);
    return found.empty() ? address : found;
}

}  // namespace

KeptPlaylists::~KeptPlaylists()
{
    clear();
    while (!readers_.empty()) close(*readers_.begin());
}

bool KeptPlaylists::startsAsPlaylist(AVIOContext* input)
{
    const size_t tag = std::strlen(kPlaylistTag);
    unsigned char head[16];
    const int got = avio_read(input, head, static_cast<int>(tag));
    if (got > 0) avio_seek(input, -got, SEEK_CUR);
    return got == static_cast<int>(tag) && std::memcmp(head, kPlaylistTag, tag) == 0;
}

// Its size is measured by reading it through: the bytes it decodes to count, not those its server
// states (a coded playlist states the coded ones, and the http layer inflates it without limit).
KeptPlaylists::Taken KeptPlaylists::take(AVIOContext* input, const std::string& address)
{
    if (!startsAsPlaylist(input)) return Taken::NotOne;
    if (avio_size(input) > kMostBytes) return Taken::Over;
    std::string bytes;
    unsigned char chunk[kReadChunk];
    int read = 0;
    while (static_cast<int64_t>(bytes.size()) <= kMostBytes && (read = avio_read(input, chunk, sizeof chunk)) > 0)
        bytes.append(reinterpret_cast<const char*>(chunk), static_cast<size_t>(read));
    if (static_cast<int64_t>(bytes.size()) > kMostBytes) return Taken::Over;
    if ((read < 0 && read != AVERROR_EOF) || !serveFromStart(input, bytes)) return Taken::Failed;
    learnKeys(bytes, locationOf(input, address));
    // A data address is the reader's own playlist, made from one kept already.
    if (address.rfind("data:", 0) == 0) return Taken::Served;
    const bool reloaded = !neverReloaded(bytes, address);
    std::lock_guard lock(mutex_);
    if (reloaded) {
        if (reloadedBytes_ + static_cast<int64_t>(address.size()) <= kMostKeptBytes && reloaded_.insert(address).second)
            reloadedBytes_ += static_cast<int64_t>(address.size());
        return Taken::Served;
    }
    const auto size = static_cast<int64_t>(bytes.size());
    if (kept_.count(address) || keptBytes_ + size > kMostKeptBytes) return Taken::Served;
    kept_[address] = Kept{std::make_shared<const std::string>(std::move(bytes)), locationOf(input, address)};
    keptBytes_ += size;
    return Taken::Served;
}

AVIOContext* KeptPlaylists::reopen(const std::string& address)
{
    std::lock_guard lock(mutex_);
    auto found = kept_.find(address);
    if (found == kept_.end()) return nullptr;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kReadChunk));
    char* location = av_strdup(found->second.location.c_str());
    auto* reader = new Reader{{&kOptionsClass, location}, found->second.text, 0};
    AVIOContext* input =
        buffer && location ? avio_alloc_context(buffer, kReadChunk, 0, reader, readKept, nullptr, seekKept) : nullptr;
    if (!input) {
        av_free(buffer);
        av_free(location);
        delete reader;
        return nullptr;
    }
    input->av_class = &kInputClass;
    input->seekable = AVIO_SEEKABLE_NORMAL;
    readers_.insert(input);
    return input;
}

bool KeptPlaylists::close(AVIOContext* input)
{
    std::lock_guard lock(mutex_);
    if (!input || !readers_.erase(input)) return false;
    auto* reader = static_cast<Reader*>(input->opaque);
    av_freep(&input->buffer);
    avio_context_free(&input);
    av_free(reader->options.location);
    delete reader;
    return true;
}

std::string KeptPlaylists::text(const std::string& address, std::string* base) const
{
    std::lock_guard lock(mutex_);
    auto found = kept_.find(address);
    if (found == kept_.end()) return {};
    if (base) *base = found->second.location;
    return *found->second.text;
}

// The HLS reader asks for a key with the byte range of the segment it is first read for: a key
// is a file of its own, which the door asks for whole.
void KeptPlaylists::learnKeys(const std::string& text, const std::string& location)
{
    const HlsPlaylist playlist = HlsPlaylist::read(text, location);
    std::lock_guard lock(mutex_);
    const HlsPlaylist::Key* last = nullptr;
    auto learn = [&](const HlsPlaylist::Key* key) {
        if (!key || key == last || key->uri.empty()) return;
        last = key;
        if (keyBytes_ + static_cast<int64_t>(key->uri.size()) <= kMostKeptBytes && keys_.insert(key->uri).second)
            keyBytes_ += static_cast<int64_t>(key->uri.size());
    };
    for (const HlsPlaylist::Segment& segment : playlist.segments) {
        if (segment.map) learn(segment.map->key.get());
        learn(segment.key.get());
    }
}

bool KeptPlaylists::isKey(const std::string& address) const
{
    std::lock_guard lock(mutex_);
    return keys_.count(address) > 0;
}

bool KeptPlaylists::isReloaded(const std::string& address) const
{
    std::lock_guard lock(mutex_);
    return reloaded_.count(address) > 0;
}

void KeptPlaylists::clear()
{
    std::lock_guard lock(mutex_);
    kept_.clear();
    keptBytes_ = 0;
    reloaded_.clear();
    reloadedBytes_ = 0;
    keys_.clear();
    keyBytes_ = 0;
}

}  // namespace platform
