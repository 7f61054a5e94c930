#pragma once

#include "platform/media/player/FrameQueue.h"
#include "platform/media/player/MovieFrame.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>

namespace platform {

// Plays a pane's decoded sound out into the audio output's buffers, on the audio thread: frame
// after frame from the queue, a frame partly copied going on in the next call. Following the
// pictures, sound more than the window ahead of the clock waits (silence), and sound behind it
// is dropped frame by frame while more is queued. The clock starts at the picture on screen
// and runs with the sound written out until that picture's time is up, so a picture that
// stays for seconds (a slide) has its sound heard, not held back at its start.
//
// Positions compare only within a span of the stream's clock (MovieFrame::span): sound of a
// span whose pictures are gone is played out as it comes, never waited for; sound of a span
// whose pictures have not come yet waits for them, but never longer than kSpanWait.
class AudioFill {
public:
    static constexpr double kSyncWindow = 0.1;
    static constexpr double kSpanWait = 1.0;
    // A picture clock that holds for sound of any span (before the first picture, after a seek).
    static constexpr int kAnySpan = -1;

    // The output's rate, by which the sound written out moves the clock.
    void setSampleRate(double rate);
    // The picture put on screen (start to end, media time, of that span): the clock starts
    // again there.
    void showPicture(double start, double end, int span = kAnySpan);
    // Writes frames × channels samples, following the pictures' clock or playing the sound as
    // it comes. Returns the position of the last frame taken, or a negative infinity when none was.
    double fill(float* data, int numFrames, int numChannels, FrameQueue& queue, bool followPictures);
    // Drops the frame being played out (the queue was emptied for a seek).
    void drop();
    // The last fill held queued sound back (ahead of the pictures, or waiting for their span).
    bool holding() const { return holding_; }

private:
    // The fill takes the queue's lock inside this one; nothing takes them the other way round.
    std::mutex mutex_;
    std::shared_ptr<AudioFrame> current_;
    size_t currentPos_ = 0;
    double secondsPerFrame_ = 0;
    double pictureStart_ = 0;
    double pictureEnd_ = 0;
    double sinceShown_ = 0;   // seconds written out since the picture was put up
    int pictureSpan_ = kAnySpan;
    double spanWaited_ = 0;   // seconds of silence written out for sound of a later span
    std::atomic<bool> holding_{false};
};

}  // namespace platform
