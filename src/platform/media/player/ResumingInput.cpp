#include "platform/media/player/ResumingInput.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <utility>

namespace platform {

namespace {

constexpr int kResumingBuffer = 32768;
// A server that answers and then drops at once, again and again, is given up on.
constexpr int kMostFruitless = 3;

}  // namespace

// The input read now is the context's child, so its http layer's options (its location after
// redirects) are found beneath the context, as beneath the input itself.
void* ResumingInput::childNext(void* object, void* previous)
{
    if (previous) return nullptr;
    auto* self = static_cast<ResumingInput*>(static_cast<AVIOContext*>(object)->opaque);
    return self ? self->input_ : nullptr;
}

namespace {

AVClass resumingClass(void* (*childNext)(void*, void*))
{
    AVClass kind{};
    kind.class_name = "ResumingInput";
    kind.item_name = av_default_item_name;
    kind.version = LIBAVUTIL_VERSION_INT;
    kind.child_next = childNext;
    return kind;
}

}  // namespace

ResumingInput::ResumingInput(AVIOContext* opened, int64_t offset, Reopen reopen, Close close, Gate gate, bool movesAsk)
    : input_(opened),
      offset_(offset),
      reopen_(std::move(reopen)),
      close_(std::move(close)),
      gate_(std::move(gate)),
      movesAsk_(movesAsk)
{
}

ResumingInput::~ResumingInput()
{
    if (!context_) return;
    av_freep(&context_->buffer);
    avio_context_free(&context_);
}

AVIOContext* ResumingInput::wrap(AVIOContext* opened, int64_t offset, Reopen reopen, Close close, Gate gate,
                                 bool movesAsk)
{
    static const AVClass kClass = resumingClass(&ResumingInput::childNext);
    if (!opened) return nullptr;
    auto* input = new ResumingInput(opened, offset, std::move(reopen), std::move(close), std::move(gate), movesAsk);
    auto* buffer = static_cast<unsigned char*>(av_malloc(kResumingBuffer));
    if (buffer) input->context_ = avio_alloc_context(buffer, kResumingBuffer, 0, input, &readThunk, nullptr, &seekThunk);
    if (!input->context_) {
        av_free(buffer);
        input->input_ = nullptr;
        delete input;
        return nullptr;
    }
    input->context_->av_class = &kClass;
    input->context_->seekable = opened->seekable;
    return input->context_;
}

AVIOContext* ResumingInput::unwrap(AVIOContext* context)
{
    if (!context || context->read_packet != &readThunk) return nullptr;
    auto* self = static_cast<ResumingInput*>(context->opaque);
    AVIOContext* input = self->input_;
    delete self;
    return input;
}

void ResumingInput::setGate(AVIOContext* context, Gate gate)
{
    if (context && context->read_packet == &readThunk) static_cast<ResumingInput*>(context->opaque)->gate_ = std::move(gate);
}

AVIOContext* ResumingInput::current(AVIOContext* context)
{
    return context && context->read_packet == &readThunk ? static_cast<ResumingInput*>(context->opaque)->input_
                                                          : context;
}

int ResumingInput::readThunk(void* opaque, uint8_t* buffer, int size)
{
    return static_cast<ResumingInput*>(opaque)->read(buffer, size);
}

int64_t ResumingInput::seekThunk(void* opaque, int64_t offset, int whence)
{
    return static_cast<ResumingInput*>(opaque)->seek(offset, whence);
}

// A seek that moves an http input asks again from there (one within what the input holds may not,
// but is counted all the same).
int64_t ResumingInput::seek(int64_t offset, int whence)
{
    if (whence & AVSEEK_SIZE) return avio_size(input_);
    const bool moves = !((whence & ~AVSEEK_FORCE) == SEEK_SET && offset == avio_tell(input_));
    if (moves && movesAsk_ && gate_ && !gate_()) return AVERROR(EPERM);
    const int64_t to = avio_seek(input_, offset, whence);
    if (to >= 0) at_ = to;
    return to;
}

// A read that failed before its answer's end (the connection dropped, or brought nothing for the
// read's time-out) is taken up from the byte reached; an interrupted one, or the answer's end, is not.
int ResumingInput::read(uint8_t* buffer, int size)
{
    for (;;) {
        const int got = avio_read_partial(input_, buffer, size);
        if (got > 0) {
            at_ += got;
            fruitless_ = 0;
            return got;
        }
        if (got == 0 || got == AVERROR_EOF) return AVERROR_EOF;
        if (got == AVERROR_EXIT || !takeUp()) return got;
    }
}

// A server that took no range would answer from the first byte again.
bool ResumingInput::takeUp()
{
    if (!(input_->seekable & AVIO_SEEKABLE_NORMAL) || fruitless_ >= kMostFruitless) return false;
    if (gate_ && !gate_()) return false;
    ++fruitless_;
    AVIOContext* fresh = reopen_(offset_ + at_);
    if (!fresh) return false;
    // The input is looked beneath (its location) from the interruption test, which a close polls.
    std::swap(input_, fresh);
    close_(fresh);
    // It counts where it stands as the one before it did.
    input_->pos = at_;
    return true;
}

}  // namespace platform
