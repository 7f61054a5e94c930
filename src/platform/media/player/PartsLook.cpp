#include "platform/media/player/PartsLook.h"

#include "platform/media/player/LookInput.h"
#include "platform/media/player/MediaDoor.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace platform {

namespace {

// A seek that waits for the look asks again for the interruption this often. The look makes
// progress with each request it makes and each time it has read this many bytes more.
constexpr std::chrono::milliseconds kLookWaitStep{50};
constexpr int64_t kProgressBytes = 16 << 10;
// The look beside playback runs at the lowest priority.
constexpr int kLookNice = 19;

}  // namespace

PartsLook::PartsLook(MediaDoor& door, const std::function<bool()>& interrupt) : door_(door), interrupt_(interrupt) {}

void PartsLook::prepare(const std::string& path, const AVInputFormat* kind, int timingId)
{
    path_ = path;
    kind_ = kind;
    timingId_ = timingId;
}

void PartsLook::begin(double pictureLength)
{
    if (!wanted_ || begun_) return;
    std::lock_guard lock(mutex_);
    if (!wanted_ || begun_ || stop_) return;
    begun_ = true;
    stalledPolls_ = 0;
    seenRequests_ = -1;
    seenBytes_ = 0;
    thread_ = std::thread([this, pictureLength] { run(pictureLength); });
}

int PartsLook::interruptThunk(void* opaque)
{
    auto* self = static_cast<PartsLook*>(opaque);
    if (self->stop_ || self->door_.lookRefused()) return 1;
    // Its input is watched as playback's is: over its budget, or redirected from https to plain http.
    if (const LookInput* input = self->input_)
        if (input->overBudget() || MediaDoor::leftHttps(self->path_.c_str(), input->opened())) return 1;
    self->notePoll();
    return self->interrupt_ && self->interrupt_() ? 1 : 0;
}

// The look's input asks this while it waits on the network (each tenth of a second or so): a look
// that waits there without progress is stalled. A look held up by a busy machine asks nothing
// meanwhile, and a seek goes on waiting for it. Called on the look's thread.
void PartsLook::notePoll()
{
    const LookInput* input = input_;
    if (input && (input->requests() != seenRequests_ || input->bytes() >= seenBytes_ + kProgressBytes)) {
        seenRequests_ = input->requests();
        seenBytes_ = input->bytes();
        stalledPolls_ = 0;
    } else {
        ++stalledPolls_;
    }
}

// The look reads the lesson on an input of its own, so that playback's reading goes on meanwhile:
// opened through the reader's own door (the same opener, options and rules, its context told apart
// as the look's), read as the open's input format, within a budget of its own. A look that is
// refused, spends its budget or is stopped finds nothing.
void PartsLook::run(double pictureLength)
{
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kLookNice);
    std::vector<TsParts::Part> found;
    AVFormatContext* format = avformat_alloc_context();
    AVIOContext* opened = nullptr;
    AVDictionary* options = nullptr;
    if (format) {
        format->interrupt_callback.callback = &PartsLook::interruptThunk;
        format->interrupt_callback.opaque = this;
        door_.admit(format);
        av_opt_set(format, "protocol_whitelist", MediaDoor::kNetworkProtocols, 0);
        // FFmpeg's opener looks at the context's address; its open sets it again.
        format->url = av_strdup(path_.c_str());
        MediaDoor::setNetworkOptions(&options);
        door_.setLookContext(format);
    }
    // Opened as every input is, through the door.
    const bool lookOpened = format && format->url &&
                            format->io_open(format, &opened, path_.c_str(), AVIO_FLAG_READ, &options) >= 0 && opened;
    if (format) av_freep(&format->url);
    if (lookOpened) {
        LookInput input(opened);
        input_ = &input;
        bool complete = false;
        if (input.context()) {
            format->pb = input.context();
            format->flags |= AVFMT_FLAG_CUSTOM_IO;
            // A failed open frees the context.
            AVFormatContext* reading = format;
            format = nullptr;
            if (avformat_open_input(&reading, path_.c_str(), kind_, nullptr) >= 0) {
                found = lookAt(reading, pictureLength);
                complete = !input.overBudget() && !interruptThunk(this);
                avformat_close_input(&reading);
            }
        }
        if (!complete) found.clear();
        input_ = nullptr;
        MediaDoor::closeMeasured(&opened);
    }
    door_.setLookContext(nullptr);
    av_dict_free(&options);
    avformat_free_context(format);
    std::lock_guard lock(mutex_);
    found_ = stop_ ? std::vector<TsParts::Part>() : std::move(found);
    done_ = true;
    doneChanged_.notify_all();
}

// The parts of the lesson on the look's input, by its timing stream (none when it has none).
std::vector<TsParts::Part> PartsLook::lookAt(AVFormatContext* format, double pictureLength) const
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

bool PartsLook::take(bool wait, double pictureLength, std::vector<TsParts::Part>* found)
{
    if (!wanted_ || taken_ || (!wait && !done_)) return false;
    if (wait) begin(pictureLength);
    std::unique_lock lock(mutex_);
    if (!begun_) return false;
    // The wait goes on while the look is not stalled on its input, up to its bound: a look held up
    // by its server is not waited for long.
    for (int polls = 0; wait && !done_ && !(interrupt_ && interrupt_()) && stalledPolls_ < waitPolls_ &&
                        polls < mostWaitPolls_;
         ++polls)
        doneChanged_.wait_for(lock, kLookWaitStep);
    if (!done_) return false;
    // A look that found nothing (its input failed) leaves the duration ahead of what is read.
    taken_ = !found_.empty();
    wanted_ = false;
    *found = std::move(found_);
    found_.clear();
    return true;
}

void PartsLook::stop()
{
    std::thread look;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        look = std::move(thread_);
    }
    if (look.joinable()) look.join();
    std::lock_guard lock(mutex_);
    stop_ = false;
    door_.clearLookRefusal();
    wanted_ = false;
    begun_ = false;
    done_ = false;
    found_.clear();
    taken_ = false;
}

}  // namespace platform
