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

    // The build's step the engine is at is given up (the build is dropped next): its thread no
    // longer counts among the engine's few.
    void givingUp(const std::shared_ptr<int>& build)
    {
        std::lock_guard lock(mutex_);
        for (auto& worker : workers_)
            if (worker->busy && worker->wanted.lock() == build) worker->givenUp = true;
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
        bool givenUp = false;        // at a step given up
        std::weak_ptr<int> wanted;   // the build of the step it runs
    };

    // With the mutex held: a thread for the next step, or none while the engine has all it may.
    Worker* freeWorker()
    {
        auto free = std::find_if(workers_.begin(), workers_.end(), [](const auto& worker) { return !worker->busy; });
        if (free != workers_.end()) return free->get();
        const size_t givenUp = size_t(std::count_if(workers_.begin(), workers_.end(),
                                                     [](const auto& worker) { return worker->givenUp; }));
        // Past kMostGivenUp, those given up count among the few again.
        if (workers_.size() >= PageBuilder::kMostBuildsAtOnce + std::min(givenUp, PageBuilder::kMostGivenUp))
            return nullptr;
        return workers_.emplace_back(std::make_unique<Worker>()).get();
    }

    // With the mutex held.
    void startNext()
    {
        dropUnwanted();
        while (!pending_.empty()) {
            const bool wantedRunning = std::any_of(workers_.begin(), workers_.end(), [](const auto& worker) {
                return worker->busy && !worker->wanted.expired();
            });
            if (wantedRunning) return;
            Worker* worker = freeWorker();
            if (!worker) return;
            Step step = std::move(pending_.front());
            pending_.pop_front();
            worker->busy = true;
            worker->wanted = std::move(step.wanted);
            worker->queue.async([this, worker, run = std::move(step.run)]() mutable {
                run();
                run = nullptr;
                std::shared_ptr<Worker> retired;
                {
                    std::lock_guard lock(mutex_);
                    worker->busy = worker->givenUp = false;
                    worker->wanted.reset();
                    startNext();
                    // Back from a step given up: the engine keeps no more than its few threads.
                    if (!worker->busy && workers_.size() > PageBuilder::kMostBuildsAtOnce) retired = retire(worker);
                }
                // Its thread ends once this task has returned: it goes on the run loop.
                if (retired) RunLoop::main().post([retired] {});
            });
        }
    }

    // Takes the idle worker out of the engine's threads, with the mutex held.
    std::shared_ptr<Worker> retire(Worker* worker)
    {
        auto found = std::find_if(workers_.begin(), workers_.end(), [worker](const auto& kept) { return kept.get() == worker; });
        std::shared_ptr<Worker> retired = std::move(*found);
        workers_.erase(found);
        return retired;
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
    PageBuilder* builder = nullptr;   // while the build is wanted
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
            // The builder is there as long as the build is wanted, which is checked on the run loop.
            RunLoop::main().post([builder = job->builder, current = job->current] {
                if (!current.expired()) builder->stepBegan();
            });
            waitWhileHeld(job->hold);
            if (job->wanted()) step(*job);
            RunLoop::main().post([job = std::move(job), next]() mutable {
                if (!job->wanted()) return;
                job->builder->stepEnded();
                next(std::move(job));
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

    static void arrive(Job& job) { job.builder->arrive(std::move(job.page)); }
};

PageBuilder::~PageBuilder() { cancel(); }

void PageBuilder::stepBegan()
{
    // The builder belongs to whoever asked for the build and cancels the timer when it goes.
    budget_ = Timer::schedule(kBudget, false, nullptr, [this](Timer&) { giveUp(); });
}

void PageBuilder::stepEnded()
{
    if (budget_) budget_->invalidate();
    budget_.reset();
}

void PageBuilder::giveUp()
{
    EngineThreads::shared().givingUp(current_);
    arrive(nullptr);
    EngineThreads::shared().buildDropped();
}

void PageBuilder::arrive(std::shared_ptr<HtmlPage> page)
{
    // The build is over before the arrival runs, which may start the next.
    stepEnded();
    current_.reset();
    Arrival arrival = std::move(arrival_);
    arrival(std::move(page));
}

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
    job->builder = this;
    arrival_ = std::move(arrival);
    Job::offLoop(std::move(job), &Job::parse, &Job::parsed);
}

void PageBuilder::cancel()
{
    stepEnded();
    arrival_ = nullptr;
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
