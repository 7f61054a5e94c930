#include "platform/media/player/LookInput.h"

#include "platform/media/player/ResumingInput.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace platform {

namespace {

constexpr int kLookBuffer = 32768;

}  // namespace

LookInput::LookInput(AVIOContext* opened, Budget& budget) : opened_(opened), budget_(budget)
{
    auto* buffer = static_cast<unsigned char*>(av_malloc(kLookBuffer));
    if (!buffer) return;
    context_ = avio_alloc_context(buffer, kLookBuffer, 0, this, &LookInput::readThunk, nullptr, &LookInput::seekThunk);
    if (!context_) {
        av_free(buffer);
        return;
    }
    context_->seekable = opened->seekable;
    // A dropped transfer is taken up by a request of the look's own, counted here (the opened
    // input is read through this one only, and closed, unread, once it is gone).
    ResumingInput::setGate(opened, [this] { return budget_.spend(1, 0); });
}

LookInput::~LookInput()
{
    if (!context_) return;
    av_freep(&context_->buffer);
    avio_context_free(&context_);
}

bool LookInput::Budget::spend(int requests, int64_t bytes)
{
    if (over_) return false;
    const int asked = requests_ += requests;
    const int64_t read = bytes_ += bytes;
    if (asked > kMostRequests || read > kMostBytes) over_ = true;
    return !over_;
}

int LookInput::readThunk(void* opaque, uint8_t* buffer, int size)
{
    auto* self = static_cast<LookInput*>(opaque);
    if (!self->budget_.spend(0, 0)) return AVERROR_EXIT;
    const int read = avio_read(self->opened_, buffer, size);
    if (read > 0 && !self->budget_.spend(0, read)) return AVERROR_EXIT;
    return read == 0 ? AVERROR_EOF : read;
}

// A seek that moves the input is a request of its own (an http input asks again from there).
int64_t LookInput::seekThunk(void* opaque, int64_t offset, int whence)
{
    auto* self = static_cast<LookInput*>(opaque);
    if (whence & AVSEEK_SIZE) return avio_size(self->opened_);
    const bool moves = !(whence == SEEK_SET && offset == avio_tell(self->opened_));
    if (!self->budget_.spend(moves ? 1 : 0, 0)) return AVERROR_EXIT;
    return avio_seek(self->opened_, offset, whence & ~AVSEEK_FORCE);
}

}  // namespace platform
