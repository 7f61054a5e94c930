#pragma once

#include <cstdint>
#include <functional>

struct AVIOContext;

namespace platform {

// A network input whose dropped transfer is taken up again from the byte it reached, by a request
// made here rather than by FFmpeg's http layer, so that every request made for the input is
// asked for first: whoever reads it counts each against its own bound and may refuse it (a seek
// that moves the input asks too, unless whoever seeks counts its seeks itself). Only an input whose
// server takes ranges is taken up, and one that brought no byte since it was last taken up a few
// times at most.
//
// Used on the thread that reads the input.
class ResumingInput {
public:
    // A fresh input for the address, from that byte of the file (the same range's end): null when
    // it cannot be opened or is refused.
    using Reopen = std::function<AVIOContext*(int64_t from)>;
    using Close = std::function<void(AVIOContext*)>;
    // Whether one more request may be made for the input.
    using Gate = std::function<bool()>;

    // Wraps an input just opened, that stands at byte `offset` of its file; takes it. Null, the
    // input left to the caller, when it cannot be. movesAsk: a seek that moves it asks the gate.
    static AVIOContext* wrap(AVIOContext* opened, int64_t offset, Reopen reopen, Close close, Gate gate,
                             bool movesAsk);
    // A context made here: frees it and hands back the input it reads now; null for any other.
    static AVIOContext* unwrap(AVIOContext* context);
    // A context made here: its requests are counted by that gate from now on.
    static void setGate(AVIOContext* context, Gate gate);
    // The input a context made here reads now (the context itself for any other).
    static AVIOContext* current(AVIOContext* context);

private:
    ResumingInput(AVIOContext* opened, int64_t offset, Reopen reopen, Close close, Gate gate, bool movesAsk);
    ~ResumingInput();
    ResumingInput(const ResumingInput&) = delete;
    ResumingInput& operator=(const ResumingInput&) = delete;

    static int readThunk(void* opaque, uint8_t* buffer, int size);
    static int64_t seekThunk(void* opaque, int64_t offset, int whence);
    static void* childNext(void* object, void* previous);
    int read(uint8_t* buffer, int size);
    bool takeUp();
    int64_t seek(int64_t offset, int whence);

    AVIOContext* input_;
    AVIOContext* context_ = nullptr;
    int64_t offset_;   // the file's byte the input's first stands at
    int64_t at_ = 0;   // where the input stands, as it counts
    Reopen reopen_;
    Close close_;
    Gate gate_;
    bool movesAsk_;
    int fruitless_ = 0;   // takings up since a byte came
};

}  // namespace platform
