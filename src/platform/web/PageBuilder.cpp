#include "platform/web/PageBuilder.h"

#include "platform/base/RunLoop.h"
#include "platform/base/SerialQueue.h"
#include "platform/web/PagePictures.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace platform {

namespace {

std::atomic<size_t> jobsAlive{0};

std::mutex holdMutex;
std::condition_variable holdChanged;
bool engineHeld = false;

void waitWhileHeld()
{
    std::unique_lock lock(holdMutex);
    holdChanged.wait(lock, [] { return !engineHeld; });
}

SerialQueue& engineThread()
{
    // Lives for the process: a page may still be laid out at exit.
    static auto* queue = new SerialQueue;
    return *queue;
}

}  // namespace

// One build. It passes between the engine's thread and the run loop, held by one of them at a
// time, and always goes on the run loop: its page and pictures belong there.
struct PageBuilder::Job {
    HtmlPage::Source source;
    Size viewport;
    Missing missing = Missing::LayOut;
    Arrival arrival;
    std::weak_ptr<int> current;
    std::shared_ptr<HtmlPage> page;

    Job() { ++jobsAlive; }
    ~Job() { --jobsAlive; }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    bool wanted() const { return !current.expired(); }

    // Runs the step on the engine's thread, then the next on the run loop.
    static void offLoop(std::shared_ptr<Job> job, void (*step)(Job&), void (*next)(std::shared_ptr<Job>))
    {
        engineThread().async([job = std::move(job), step, next]() mutable {
            waitWhileHeld();
            if (job->wanted()) step(*job);
            RunLoop::main().post([job = std::move(job), next]() mutable {
                if (job->wanted()) next(std::move(job));
            });
        });
    }

    static void parse(Job& job) { job.page = std::make_shared<HtmlPage>(std::move(job.source)); }

    static void layOut(Job& job)
    {
        job.page->layout(job.viewport);
        job.page->prepareToShow();
    }

    static void parsed(std::shared_ptr<Job> job)
    {
        job->page->pictures().fetchWanted();
        const bool stop = job->page->failed() ||
                          (job->missing == Missing::Stop && !job->page->missingStylesheets().empty());
        if (stop) return arrive(*job);
        offLoop(std::move(job), &Job::layOut, &Job::laidOut);
    }

    static void laidOut(std::shared_ptr<Job> job)
    {
        job->page->pictures().fetchWanted();
        arrive(*job);
    }

    static void arrive(Job& job)
    {
        Arrival arrival = std::move(job.arrival);
        arrival(std::move(job.page));
    }
};

PageBuilder::~PageBuilder() = default;

void PageBuilder::build(HtmlPage::Source source, Size viewport, Missing missing, Arrival arrival)
{
    HtmlPage::prepareEngine();
    current_ = std::make_shared<int>(0);
    auto job = std::make_shared<Job>();
    job->source = std::move(source);
    job->viewport = viewport;
    job->missing = missing;
    job->current = current_;
    // The build holds the token only weakly, so it is over before the arrival runs.
    job->arrival = [this, arrival = std::move(arrival)](std::shared_ptr<HtmlPage> page) {
        current_.reset();
        arrival(std::move(page));
    };
    Job::offLoop(std::move(job), &Job::parse, &Job::parsed);
}

void PageBuilder::cancel() { current_.reset(); }

size_t PageBuilder::underWay() { return jobsAlive.load(); }

void PageBuilder::holdForTest(bool held)
{
    {
        std::lock_guard lock(holdMutex);
        engineHeld = held;
    }
    holdChanged.notify_all();
}

}  // namespace platform
