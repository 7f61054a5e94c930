#pragma once

#include "platform/media/player/LookInput.h"
#include "platform/media/player/TsLook.h"
#include "platform/media/player/TsParts.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct AVFormatContext;
struct AVInputFormat;

namespace platform {

class MediaDoor;

// The look beside playback: the parts of a restarted MPEG-TS lesson at a network address, looked
// for on inputs of its own (opened through the reader's door, within one budget of their own) on
// threads at the lowest priority, while playback reads on. The reader takes what it found.
//
// Its reads go in rounds (TsLook), each round's reads on up to kInputs inputs at once, so that
// over a server that answers late the look waits for a few answers in a row: the first input's
// open alone (a refusal ends the look before others ask), the others' opens beside its first
// read, the 35 places across the file and its end in some 3 rounds more, and the restarts (those
// that lie each between places of their own side by side) narrowed down in a round and read
// through in another. An hour's lesson over a server answering 400 ms late: some 3 s.
class PartsLook {
public:
    static constexpr int kInputs = 12;
    // The rounds of requests a look waits for, one after another, at most, for a lesson whose
    // restarts lie each between places of their own (some slack for inputs that drift apart).
    static constexpr int kMostRounds = 10;

    // A seek waits for the look while it makes progress: until the look has waited on its input
    // this many of its polls (some 6 s) without a request or some bytes read, and at most
    // kMostWaitPolls of the seek's (10 s) in all; then it goes by the share of the bytes read.
    static constexpr int kWaitPolls = 60;
    static constexpr int kMostWaitPolls = 200;

    // interrupt: the reader's own (the pane leaves), asked by the look's input and a waiting seek.
    PartsLook(MediaDoor& door, const std::function<bool()>& interrupt);
    ~PartsLook() { stop(); }
    PartsLook(const PartsLook&) = delete;
    PartsLook& operator=(const PartsLook&) = delete;

    // The lesson to look at: its address, the input format its open settled on, and the id of
    // its timing stream, by which the look's input names it.
    void prepare(const std::string& path, const AVInputFormat* kind, int timingId);
    // Whether a look is wanted (the parts are not known otherwise), and whether one was taken.
    void setWanted(bool on) { wanted_ = on; }
    bool wanted() const { return wanted_; }
    void setTaken(bool on) { taken_ = on; }
    bool taken() const { return taken_; }
    bool settled() const { return !wanted_ || done_; }
    // The answers the look waited for one after another: its first input's open, then in each
    // round the reads an input takes in turn (and, the first time, the other inputs' opens).
    int answersInARow() const { return answersInARow_; }
    // How long a seek waits for the look: the look's polls without progress, and the seek's in all.
    void setWaitPolls(int polls, int most = kMostWaitPolls)
    {
        waitPolls_ = polls;
        mostWaitPolls_ = std::max(polls, most);
    }

    // Begins the look (once; from any thread).
    void begin(double pictureLength);
    // What the look found, once it is done: *found, true. wait: until the look is done (it
    // begins now if it has not), unless the pane leaves; false while it is not.
    bool take(bool wait, double pictureLength, std::vector<TsParts::Part>* found);
    // Stops the look and waits for its thread; everything is as before a look.
    void stop();

private:
    // One input of the look's and the lesson read on it.
    struct Reader;

    void run(double pictureLength);
    void readRound(std::vector<std::unique_ptr<Reader>>& readers, std::vector<TsLook::Read>& reads,
                   double pictureLength);
    static int interruptThunk(void* opaque);
    bool interrupted(const LookInput* input);
    void notePoll();

    MediaDoor& door_;
    const std::function<bool()>& interrupt_;
    std::string path_;
    // Its thread, whether it has begun, found (what) and been taken, and the flag that stops it.
    std::mutex mutex_;
    std::condition_variable doneChanged_;
    std::thread thread_;
    std::atomic<bool> wanted_{false};
    std::atomic<bool> begun_{false};
    std::atomic<bool> done_{false};
    std::vector<TsParts::Part> found_;   // under mutex_
    std::atomic<bool> taken_{false};
    std::atomic<bool> stop_{false};
    std::atomic<int> answersInARow_{0};
    // What the look's inputs spend while it reads, the context its inputs are opened with, the
    // input format the open settled on, and how long a seek waits for it.
    std::atomic<LookInput::Budget*> budget_{nullptr};
    AVFormatContext* opener_ = nullptr;
    const AVInputFormat* kind_ = nullptr;
    std::atomic<int> waitPolls_{kWaitPolls};
    std::atomic<int> mostWaitPolls_{kMostWaitPolls};
    // The look's polls while waiting on its inputs since its last progress, what it had spent
    // then, and when a poll last counted (under pollMutex_).
    std::atomic<int> stalledPolls_{0};
    std::mutex pollMutex_;
    int seenRequests_ = -1;
    int64_t seenBytes_ = 0;
    std::chrono::steady_clock::time_point countedPoll_;
    int timingId_ = -1;
};

}  // namespace platform
