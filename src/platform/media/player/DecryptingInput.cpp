#include "platform/media/player/DecryptingInput.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/aes.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <climits>
#include <cstring>

namespace platform {

namespace {

constexpr int kAesBlock = 16;
// The encrypted input is read this much at a time (whole blocks), and the context's own buffer.
constexpr int kCipherChunk = kAesBlock * 1024;
constexpr int kDecryptedBuffer = 32768;

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Exactly 16 bytes in hex.
bool sixteenBytesOfHex(const char* text, uint8_t bytes[DecryptingInput::kKeyBytes])
{
    if (!text || std::strlen(text) != 2 * DecryptingInput::kKeyBytes) return false;
    for (int i = 0; i < DecryptingInput::kKeyBytes; ++i) {
        const int high = hexDigitValue(text[2 * i]), low = hexDigitValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        bytes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return true;
}

}  // namespace

std::string DecryptingInput::innerAddress(const char* url)
{
    for (const char* scheme : {"crypto+", "crypto:"})
        if (std::strncmp(url, scheme, std::strlen(scheme)) == 0) return url + std::strlen(scheme);
    return {};
}

bool DecryptingInput::takeKeys(AVDictionary** options, uint8_t key[kKeyBytes], uint8_t iv[kKeyBytes])
{
    const AVDictionaryEntry* keyText = av_dict_get(*options, "key", nullptr, 0);
    const AVDictionaryEntry* ivText = av_dict_get(*options, "iv", nullptr, 0);
    const bool both = keyText && ivText && sixteenBytesOfHex(keyText->value, key) && sixteenBytesOfHex(ivText->value, iv);
    av_dict_set(options, "key", nullptr, 0);
    av_dict_set(options, "iv", nullptr, 0);
    return both;
}

DecryptingInput::DecryptingInput(AVIOContext* encrypted, int64_t length)
    : encrypted_(encrypted), length_(length), left_(length < 0 ? INT64_MAX : length)
{
}

DecryptingInput::~DecryptingInput()
{
    if (context_) {
        av_freep(&context_->buffer);
        avio_context_free(&context_);
    }
    av_free(aes_);
}

AVIOContext* DecryptingInput::wrap(AVIOContext* encrypted, const uint8_t key[kKeyBytes], const uint8_t iv[kKeyBytes],
                                   int64_t offset, int64_t length)
{
    if (!encrypted) return nullptr;
    auto* input = new DecryptingInput(encrypted, length);
    input->start_ = avio_tell(encrypted);
    std::memcpy(input->iv_, iv, kKeyBytes);
    input->aes_ = av_aes_alloc();
    auto* buffer = static_cast<unsigned char*>(av_malloc(kDecryptedBuffer));
    if (input->aes_ && av_aes_init(input->aes_, key, 8 * kKeyBytes, 1) == 0 && buffer)
        input->context_ = avio_alloc_context(buffer, kDecryptedBuffer, 0, input, &readThunk, nullptr, &seekThunk);
    if (!input->context_) {
        av_free(buffer);
        delete input;
        return nullptr;
    }
    // The HLS reader moves a segment it opened from a file to the segment's offset: it stands there.
    input->context_->pos = offset;
    input->context_->seekable = 0;
    return input->context_;
}

AVIOContext* DecryptingInput::unwrap(AVIOContext* context)
{
    if (!context || context->read_packet != &readThunk) return nullptr;
    auto* input = static_cast<DecryptingInput*>(context->opaque);
    AVIOContext* encrypted = input->encrypted_;
    delete input;
    return encrypted;
}

int DecryptingInput::readThunk(void* opaque, uint8_t* buffer, int size)
{
    return static_cast<DecryptingInput*>(opaque)->read(buffer, size);
}

// Only its size is asked for (an upper bound: the padding is not yet known); it moves nowhere else.
int64_t DecryptingInput::seekThunk(void* opaque, int64_t, int whence)
{
    auto* self = static_cast<DecryptingInput*>(opaque);
    if (!(whence & AVSEEK_SIZE)) return AVERROR(ENOSYS);
    if (self->length_ >= 0) return self->length_;
    const int64_t size = avio_size(self->encrypted_);
    return size < 0 ? size : std::max<int64_t>(0, size - self->start_);
}

int DecryptingInput::read(uint8_t* buffer, int size)
{
    while (served_ == plain_.size()) {
        if (ended_) return AVERROR_EOF;
        const int filled = fill();
        if (filled < 0) return filled;
    }
    const size_t count = std::min(static_cast<size_t>(size), plain_.size() - served_);
    std::memcpy(buffer, plain_.data() + served_, count);
    served_ += count;
    return static_cast<int>(count);
}

// Reads on and decrypts every whole block but the last, which may end the input with its padding.
int DecryptingInput::fill()
{
    plain_.clear();
    served_ = 0;
    uint8_t chunk[kCipherChunk];
    const int want = static_cast<int>(std::min<int64_t>(kCipherChunk, left_));
    const int got = want > 0 ? avio_read(encrypted_, chunk, want) : AVERROR_EOF;
    if (got == AVERROR_EOF || got == 0) return finish();
    if (got < 0) return got;
    left_ -= got;
    cipher_.insert(cipher_.end(), chunk, chunk + got);
    decrypt((cipher_.size() - 1) / kAesBlock * kAesBlock);
    return left_ == 0 ? finish() : 0;
}

// The last block is decrypted and its padding taken off: a segment that is no whole number of
// blocks, or whose padding is not PKCS#7's, is no segment of this key.
int DecryptingInput::finish()
{
    ended_ = true;
    if (cipher_.size() != kAesBlock) return refuse();
    decrypt(kAesBlock);
    const uint8_t padding = plain_.back();
    if (padding < 1 || padding > kAesBlock) return refuse();
    for (size_t i = plain_.size() - padding; i < plain_.size(); ++i)
        if (plain_[i] != padding) return refuse();
    plain_.resize(plain_.size() - padding);
    return 0;
}

// Nothing of the last chunk is served.
int DecryptingInput::refuse()
{
    plain_.clear();
    served_ = 0;
    return AVERROR_INVALIDDATA;
}

// The first bytes held, decrypted onto what is ready (the IV carried on, CBC).
void DecryptingInput::decrypt(size_t bytes)
{
    if (bytes == 0) return;
    const size_t at = plain_.size();
    plain_.resize(at + bytes);
    av_aes_crypt(aes_, plain_.data() + at, cipher_.data(), static_cast<int>(bytes / kAesBlock), iv_, 1);
    cipher_.erase(cipher_.begin(), cipher_.begin() + static_cast<std::ptrdiff_t>(bytes));
}

}  // namespace platform
