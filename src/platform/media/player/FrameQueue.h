#pragma once

#include "platform/media/player/MovieFrame.h"

#include <cstddef>
#include <deque>
#include <mutex>

namespace platform {

// Decoded frames of one kind waiting to be shown or played, in order, with the seconds and bytes
// they hold. The queue alone keeps those figures, under its own lock, so it is never left above 0
// with nothing queued. Frames decoded before the latest seek (an older serial) are dropped as
// they come. Safe from any thread.
class FrameQueue {
public:
    // What a look at the first frame decides.
    enum class Verdict { Keep, Drop, Take };

    // False (and the frame dropped) when it belongs to an older seek.
    bool push(MovieFrameRef frame, int serial);
    MovieFrameRef pop();
    // The first frame, left queued (null when none is).
    MovieFrameRef first() const;
    // Judges first frames under the lock (judge(frame, count queued)) until one is kept or
    // taken; dropped ones are removed. Returns the taken one.
    template <class Judge>
    MovieFrameRef takeFirst(Judge judge)
    {
        std::lock_guard lock(mutex_);
        while (!frames_.empty()) {
            Verdict verdict = judge(*frames_.front(), frames_.size());
            if (verdict == Verdict::Keep) return nullptr;
            MovieFrameRef first = popLocked();
            if (verdict == Verdict::Take) return first;
        }
        return nullptr;
    }
    // Empties the queue and takes the serial of the seek now under way.
    void flush(int serial);
    size_t size() const;
    bool empty() const { return size() == 0; }
    double duration() const;
    size_t bytes() const;
    // Where the frames queued since the last emptying end, in the span of the latest (0 before any).
    double end() const;

private:
    MovieFrameRef popLocked();

    mutable std::mutex mutex_;
    std::deque<MovieFrameRef> frames_;
    int serial_ = 0;
    double duration_ = 0;
    size_t bytes_ = 0;
    double end_ = 0;
    int endSpan_ = 0;
    bool ended_ = false;   // a frame was queued since the last emptying
};

}  // namespace platform
