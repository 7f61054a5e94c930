#include "platform/device/TerminationSignals.h"

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};

// What the handler may touch: plain atomics and the write end of a pipe.
std::atomic<int> firstSignal{0};
std::atomic<bool> installed{false};
int wakeRead = -1;
int wakeWrite = -1;

void say(const char* text) { (void)!::write(STDERR_FILENO, text, std::strlen(text)); }

// Async-signal-safe: the default action back, the signal unblocked and raised again, so that
// the process ends as killed by it (a shell shows 128 + the signal).
[[noreturn]] void endAsKilledBy(int signalNumber)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signalNumber, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signalNumber);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signalNumber);
    ::_exit(128 + signalNumber);
}

void onSignal(int signalNumber)
{
    const int savedErrno = errno;
    int none = 0;
    if (!firstSignal.compare_exchange_strong(none, signalNumber)) {
        say("signal again: ending at once\n");
        endAsKilledBy(signalNumber);
    }
    const char byte = 1;
    (void)!::write(wakeWrite, &byte, 1);
    errno = savedErrno;
}

void setHandler(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Not deferred: a second signal may come while the handler of the first runs.
    action.sa_flags = SA_RESTART | (handler == SIG_DFL ? 0 : SA_NODEFER);
    for (int signalNumber : kSignals) ::sigaction(signalNumber, &action, nullptr);
}

}  // namespace

TerminationSignals::TerminationSignals(RunLoop& loop, std::chrono::milliseconds grace)
    : loop_(loop), grace_(grace)
{
    if (installed.exchange(true)) throw std::logic_error("TerminationSignals: one at a time");
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("TerminationSignals: pipe: ") + std::strerror(errno));
    wakeRead = fds[0];
    wakeWrite = fds[1];
    // The handler never waits on a full pipe; one byte already there wakes the watcher.
    ::fcntl(wakeWrite, F_SETFL, ::fcntl(wakeWrite, F_GETFL) | O_NONBLOCK);
    firstSignal = 0;
    watcher_ = std::thread([this] { watch(); });
    setHandler(onSignal);
}

TerminationSignals::~TerminationSignals()
{
    setHandler(SIG_DFL);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    ended_.notify_all();
    const char byte = 0;
    (void)!::write(wakeWrite, &byte, 1);
    watcher_.join();
    ::close(wakeRead);
    ::close(wakeWrite);
    wakeRead = wakeWrite = -1;
    installed = false;
}

int TerminationSignals::received() const { return firstSignal.load(); }

// True when a signal came, false when the owner is going.
bool TerminationSignals::waitForSignal()
{
    for (;;) {
        struct pollfd wake {wakeRead, POLLIN, 0};
        if (::poll(&wake, 1, -1) < 0 && errno != EINTR) return false;
        char byte;
        if ((wake.revents & POLLIN) && ::read(wakeRead, &byte, 1) < 0 && errno != EINTR) return false;
        std::lock_guard<std::mutex> lock(mutex_);
        if (done_) return false;
        if (firstSignal.load() != 0) return true;
    }
}

// The watcher asks the loop to stop, then gives the program the grace period to end.
void TerminationSignals::watch()
{
    if (!waitForSignal()) return;
    const int signalNumber = firstSignal.load();
    debugLog("signal %d: stopping the run loop", signalNumber);
    loop_.post([&loop = loop_] { loop.stop(); });
    std::unique_lock<std::mutex> lock(mutex_);
    if (ended_.wait_for(lock, grace_, [this] { return done_; })) return;
    say("the program did not end within the grace period of a signal: ending at once\n");
    endAsKilledBy(signalNumber);
}

}  // namespace platform
