/*
 * Parses JSON on the BackgroundQueue and posts the text and its value back to the main run loop.
 * parse() and readKept() each make a Parse job, counted from creation until it is destroyed. Both
 * end in parseAndPost(), which first waits out a test hold. holdForTest() and heldForTest() let a
 * test stop workers before they parse and count how many are waiting.
 */
#include "platform/net/OffLoopJson.h"

#include "platform/base/BackgroundQueue.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/KeyFileCache.h"
#include "platform/base/RunLoop.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform {

namespace {
// Number of Parse jobs alive; underWay() reports it.
std::atomic<size_t> parsesAlive{0};
std::mutex holdMutex;
std::condition_variable holdChanged;
bool workersHeld = false;
size_t workersWaiting = 0;

void waitWhileHeld()
{
    std::unique_lock lock(holdMutex);
    ++workersWaiting;
    // The predicate makes spurious wakeups harmless. workersWaiting counts only the workers
    // blocked here.
    holdChanged.wait(lock, [] { return !workersHeld; });
    --workersWaiting;
}

// One parse: the worker fills it, then gives it up to the run loop. It is under way until the
// loop has run its result or dropped it.
struct Parse {
    Parse() { ++parsesAlive; }
    ~Parse() { --parsesAlive; }
    Parse(const Parse&) = delete;
    Parse& operator=(const Parse&) = delete;

    std::string text;
    Value value;
    OffLoopJson::Done done;
};

// On the worker, with the job's text in hand.
void parseAndPost(std::shared_ptr<Parse> job)
{
    waitWhileHeld();
    job->value = JsonCodec::parse(job->text);
    // The job moves into the posted task, so it stays counted until the run loop runs or drops
    // that task.
    RunLoop::main().post([job = std::move(job)] { job->done(std::move(job->text), std::move(job->value)); });
}
}  // namespace

void OffLoopJson::parse(std::string text, Done done)
{
    auto job = std::make_shared<Parse>();
    job->text = std::move(text);
    job->done = std::move(done);
    BackgroundQueue::shared().async([job = std::move(job)]() mutable { parseAndPost(std::move(job)); });
}

void OffLoopJson::readKept(const KeyFileCache& cache, std::string key, size_t maxBytes, Done done)
{
    auto job = std::make_shared<Parse>();
    job->done = std::move(done);
    BackgroundQueue::shared().async([job = std::move(job), cache, key = std::move(key), maxBytes]() mutable {
        // A key missing from the cache gives an empty text, which is still parsed and delivered.
        job->text = cache.get(key, maxBytes).value_or(std::string());
        parseAndPost(std::move(job));
    });
}

size_t OffLoopJson::underWay() { return parsesAlive.load(); }

void OffLoopJson::holdForTest(bool held)
{
    {
        std::lock_guard lock(holdMutex);
        workersHeld = held;
    }
    // Notifying after the lock is released lets every waiting worker recheck the flag; releasing
    // the hold frees all of them.
    holdChanged.notify_all();
}

size_t OffLoopJson::heldForTest()
{
    std::lock_guard lock(holdMutex);
    return workersWaiting;
}

}  // namespace platform
