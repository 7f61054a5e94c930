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
#include <system_error>

namespace platform {

namespace {

// A seek that waits for the look asks again for the interruption this often. The look makes
// progress with each request it makes and each time it has read this many bytes more.
constexpr std::chrono::milliseconds kLookWaitStep{50};
constexpr int64_t kProgressBytes = 16 << 10;
// The inputs reading at once each ask while they wait; a poll counts once in this while.
constexpr std::chrono::milliseconds kPollSpacing{100};
// The look beside playback runs at the lowest priority.
constexpr int kLookNice = 19;

void lowerPriority() { setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kLookNice); }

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
    {
        std::lock_guard polls(pollMutex_);
        stalledPolls_ = 0;
        seenRequests_ = -1;
        seenBytes_ = 0;
        countedPoll_ = std::chrono::steady_clock::now();
    }
    thread_ = std::thread([this, pictureLength] { run(pictureLength); });
}

// One input of the look's: opened through the door (with the opener, the look's own context),
// read through a LookInput within the look's budget, as the open's input format, its timing
// stream alone. Its reading context opens nothing of its own (an MPEG-TS reader reads only the
// input it is given).
struct PartsLook::Reader {
    explicit Reader(PartsLook& owner) : look(owner) {}
    ~Reader() { close(); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool open()
    {
        tried = true;
        // Its open is a request of the look's, taken from the budget before it is made: inputs
        // opening beside others' reads would each pass a budget that is nearly spent.
        if (!look.budget_.load()->spend(1, 0)) return false;
        AVDictionary* options = nullptr;
        MediaDoor::setNetworkOptions(&options);
        AVFormatContext* opener = look.opener_;
        const bool asked = opener->io_open(opener, &opened, look.path_.c_str(), AVIO_FLAG_READ, &options) >= 0;
        av_dict_free(&options);
        if (!asked || !opened) return false;
        input = std::make_unique<LookInput>(opened, *look.budget_.load());
        if (!input->context()) return false;
        AVFormatContext* reading = avformat_alloc_context();
        if (!reading) return false;
        reading->interrupt_callback.callback = &PartsLook::interruptThunk;
        reading->interrupt_callback.opaque = this;
        reading->pb = input->context();
        reading->flags |= AVFMT_FLAG_CUSTOM_IO;
        // A failed open frees the context.
        if (avformat_open_input(&reading, look.path_.c_str(), look.kind_, nullptr) < 0) return false;
        format = reading;
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            format->streams[i]->discard = AVDISCARD_ALL;
            if (format->streams[i]->id == look.timingId_ && index < 0) index = static_cast<int>(i);
        }
        if (index < 0) return false;
        format->streams[index]->discard = AVDISCARD_DEFAULT;
        // Its first packet is read where the open left it, at the lesson's start: the library
        // reckons the clock's wraps from the first time an input reads, and a place read first
        // past a restart would have the earlier parts' clock taken for a wrap.
        TsLook::Read first;
        first.kind = TsLook::Read::Kind::Next;
        TsLook::read(format, index, 0, first);
        return first.found;
    }

    bool ready() const { return format && index >= 0; }

    void close()
    {
        avformat_close_input(&format);
        input.reset();
        if (opened) MediaDoor::closeMeasured(&opened);
    }

    PartsLook& look;
    AVIOContext* opened = nullptr;
    std::unique_ptr<LookInput> input;
    AVFormatContext* format = nullptr;
    int index = -1;
    bool tried = false;
};

int PartsLook::interruptThunk(void* opaque)
{
    auto* reader = static_cast<Reader*>(opaque);
    return reader->look.interrupted(reader->input.get()) ? 1 : 0;
}

// The look's inputs are watched as playback's is: over its budget, or redirected from https to
// plain http.
bool PartsLook::interrupted(const LookInput* input)
{
    if (stop_ || door_.lookRefused()) return true;
    if (const LookInput::Budget* budget = budget_; budget && budget->over()) return true;
    if (input && MediaDoor::leftHttps(path_.c_str(), input->opened())) return true;
    notePoll();
    return interrupt_ && interrupt_();
}

// The look's inputs ask this while they wait on the network (each a tenth of a second or so;
// the inputs reading at once count once a tenth): a look that waits there without progress is
// stalled. A look held up by a busy machine asks nothing meanwhile, and a seek goes on waiting
// for it. Called on the look's threads.
void PartsLook::notePoll()
{
    const LookInput::Budget* budget = budget_;
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(pollMutex_);
    if (budget && (budget->requests() != seenRequests_ || budget->bytes() >= seenBytes_ + kProgressBytes)) {
        seenRequests_ = budget->requests();
        seenBytes_ = budget->bytes();
        stalledPolls_ = 0;
        countedPoll_ = now;
    } else if (now - countedPoll_ >= kPollSpacing) {
        ++stalledPolls_;
        countedPoll_ = now;
    }
}

// The look reads the lesson on inputs of its own, so that playback's reading goes on meanwhile:
// opened through the reader's own door (the same opener, options and rules, its context told
// apart as the look's), read as the open's input format, within one budget of their own. A look
// that is refused, spends its budget or is stopped finds nothing.
void PartsLook::run(double pictureLength)
{
    lowerPriority();
    LookInput::Budget budget;
    budget_ = &budget;
    std::vector<TsParts::Part> found;
    AVFormatContext* opener = avformat_alloc_context();
    if (opener) {
        Reader watch(*this);
        opener->interrupt_callback.callback = &PartsLook::interruptThunk;
        opener->interrupt_callback.opaque = &watch;
        door_.admit(opener);
        av_opt_set(opener, "protocol_whitelist", MediaDoor::kNetworkProtocols, 0);
        // FFmpeg's opener looks at the context's address (a dropped transfer's input is opened
        // again with it).
        opener->url = av_strdup(path_.c_str());
        opener_ = opener;
        door_.setLookContext(opener);
        std::vector<std::unique_ptr<Reader>> readers;
        for (int i = 0; i < kInputs; ++i) readers.push_back(std::make_unique<Reader>(*this));
        // The first input alone first: an answer of another kind, a refusal or a redirect ends the
        // look before the others ask.
        answersInARow_ = 1;
        if (opener->url && readers[0]->open() && TsLook::seekable(readers[0]->format)) {
            const auto round = [&](std::vector<TsLook::Read>& reads) { readRound(readers, reads, pictureLength); };
            found = TsLook::look(avio_size(readers[0]->format->pb), kInputs, round);
            if (budget.over() || interrupted(nullptr)) found.clear();
        }
        readers.clear();
        door_.setLookContext(nullptr);
        opener_ = nullptr;
    }
    avformat_free_context(opener);
    budget_ = nullptr;
    std::lock_guard lock(mutex_);
    found_ = stop_ ? std::vector<TsParts::Part>() : std::move(found);
    done_ = true;
    doneChanged_.notify_all();
}

// A round's reads are taken in turn by the inputs, each on a thread of its own; an input not yet
// opened is opened first (once: one that fails leaves its share to the others).
void PartsLook::readRound(std::vector<std::unique_ptr<Reader>>& readers, std::vector<TsLook::Read>& reads,
                          double pictureLength)
{
    const size_t inputs = readers.size();
    answersInARow_ += static_cast<int>((reads.size() + inputs - 1) / inputs) + (readers.back()->tried ? 0 : 1);
    std::atomic<size_t> next{0};
    auto readOn = [&](Reader& reader) {
        if (!reader.ready() && (reader.tried || !reader.open())) return;
        for (size_t r = next++; r < reads.size(); r = next++)
            TsLook::read(reader.format, reader.index, pictureLength, reads[r]);
    };
    std::vector<std::thread> beside;
    for (size_t i = 1; i < readers.size() && i < reads.size(); ++i) {
        try {
            beside.emplace_back([&readOn, &reader = *readers[i]] {
                lowerPriority();
                readOn(reader);
            });
        } catch (const std::system_error&) {
            break;
        }
    }
    readOn(*readers[0]);
    for (std::thread& thread : beside) thread.join();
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
