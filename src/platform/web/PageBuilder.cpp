#include "platform/web/PageBuilder.h"

#include "platform/base/RunLoop.h"
#include "platform/base/SerialQueue.h"
#include "platform/web/PagePictures.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

namespace {

std::atomic<size_t> jobsAlive{0};
std::atomic<size_t> layoutsBegunSoFar{0};

// Test holds: a build takes the hold in force when it starts, or the one made for the next
// build, and waits before each step while that hold is closed (true).
using TestHold = bool;
std::mutex holdMutex;
std::condition_variable holdChanged;
std::shared_ptr<TestHold> holdInForce, holdForNext;
std::vector<std::shared_ptr<TestHold>> holdsMade;

std::shared_ptr<TestHold> takeHold()
{
    std::lock_guard lock(holdMutex);
    if (holdForNext) return std::exchange(holdForNext, nullptr);
    return holdInForce;
}

void waitWhileHeld(const std::shared_ptr<TestHold>& hold)
{
    if (!hold) return;
    std::unique_lock lock(holdMutex);
    holdChanged.wait(lock, [&] { return !*hold; });
}

// The engine's threads. Steps run one at a time in the order given, as on one thread; but a
// step whose build was dropped while the engine is at it (a page it takes long over, left)
// holds no later step back: that thread is left to it, and the next step goes to another.
// There are kMostBuildsAtOnce threads at most: with every one at a dropped build, the next step
// waits for one to finish; a step whose build is dropped before it started never starts.
class EngineThreads {
public:
    static EngineThreads& shared()
    {
        // Lives for the process: a page may still be laid out at exit.
        static auto* threads = new EngineThreads;
        return *threads;
    }

    void add(std::weak_ptr<int> wanted, std::function<void()> step)
    {
        std::lock_guard lock(mutex_);
        pending_.push_back({std::move(wanted), std::move(step)});
        startNext();
    }

    // A build was dropped: a step waiting behind it may go on elsewhere.
    void buildDropped()
    {
        std::lock_guard lock(mutex_);
        startNext();
    }

    size_t threadCount()
    {
        std::lock_guard lock(mutex_);
        return workers_.size();
    }

private:
    struct Step {
        std::weak_ptr<int> wanted;
        std::function<void()> run;
    };
    struct Worker {
        SerialQueue queue;
        bool busy = false;
        std::weak_ptr<int> wanted;   // the build of the step it runs
    };

    // With the mutex held.
    void startNext()
    {
        dropUnwanted();
        while (!pending_.empty()) {
            const bool wantedRunning = std::any_of(workers_.begin(), workers_.end(), [](const auto& worker) {
                return worker->busy && !worker->wanted.expired();
            });
            if (wantedRunning) return;
            auto free = std::find_if(workers_.begin(), workers_.end(), [](const auto& worker) { return !worker->busy; });
            if (free == workers_.end()) {
                if (workers_.size() >= PageBuilder::kMostBuildsAtOnce) return;
                free = workers_.insert(workers_.end(), std::make_unique<Worker>());
            }
            Worker* worker = free->get();
            Step step = std::move(pending_.front());
            pending_.pop_front();
            worker->busy = true;
            worker->wanted = std::move(step.wanted);
            worker->queue.async([this, worker, run = std::move(step.run)]() mutable {
                run();
                run = nullptr;
                std::lock_guard lock(mutex_);
                worker->busy = false;
                worker->wanted.reset();
                startNext();
            });
        }
    }

    // Takes the waiting steps of dropped builds out, with the mutex held. Their builds end on
    // the run loop, where their pages and pictures belong.
    void dropUnwanted()
    {
        for (auto step = pending_.begin(); step != pending_.end();) {
            if (!step->wanted.expired()) {
                ++step;
                continue;
            }
            RunLoop::main().post([dropped = std::move(step->run)] {});
            step = pending_.erase(step);
        }
    }

    std::mutex mutex_;
    std::deque<Step> pending_;
    std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace

// One build. It passes between the engine's thread and the run loop, held by one of them at a
// time, and always goes on the run loop: its page and pictures belong there.
struct PageBuilder::Job {
    HtmlPage::Source source;
    Size viewport;
    Missing missing = Missing::LayOut;
    Arrival arrival;
    std::weak_ptr<int> current;
    std::shared_ptr<TestHold> hold = takeHold();
    std::shared_ptr<HtmlPage> page;

    Job() { ++jobsAlive; }
    ~Job() { --jobsAlive; }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    bool wanted() const { return !current.expired(); }

    // Runs the step on the engine's thread, then the next on the run loop.
    static void offLoop(std::shared_ptr<Job> job, void (*step)(Job&), void (*next)(std::shared_ptr<Job>))
    {
        std::weak_ptr<int> wanted = job->current;
        EngineThreads::shared().add(std::move(wanted), [job = std::move(job), step, next]() mutable {
            waitWhileHeld(job->hold);
            if (job->wanted()) step(*job);
            RunLoop::main().post([job = std::move(job), next]() mutable {
                if (job->wanted()) next(std::move(job));
            });
        });
    }

    static void parse(Job& job) { job.page = std::make_shared<HtmlPage>(std::move(job.source)); }

    static void layOut(Job& job)
    {
        ++layoutsBegunSoFar;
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

PageBuilder::~PageBuilder() { cancel(); }

void PageBuilder::build(HtmlPage::Source source, Size viewport, Missing missing, Arrival arrival)
{
    HtmlPage::prepareEngine();
    cancel();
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

void PageBuilder::cancel()
{
    if (!current_) return;
    current_.reset();
    EngineThreads::shared().buildDropped();
}

size_t PageBuilder::underWay() { return jobsAlive.load(); }

size_t PageBuilder::layoutsBegun() { return layoutsBegunSoFar.load(); }

size_t PageBuilder::engineThreads() { return EngineThreads::shared().threadCount(); }

void PageBuilder::holdForTest(bool held)
{
    {
        std::lock_guard lock(holdMutex);
        if (held) {
            holdInForce = holdsMade.emplace_back(std::make_shared<TestHold>(true));
        } else {
            for (auto& hold : holdsMade) *hold = false;
            holdsMade.clear();
            holdInForce = holdForNext = nullptr;
        }
    }
    holdChanged.notify_all();
}

void PageBuilder::holdNextBuildForTest()
{
    std::lock_guard lock(holdMutex);
    holdForNext = holdsMade.emplace_back(std::make_shared<TestHold>(true));
}

}  // namespace platform
