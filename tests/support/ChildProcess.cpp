/*
 * Runs a program in a child process with its standard output and error joined into one pipe, and
 * gathers what it writes into a buffer the test inspects. Every read goes through readSome, a
 * single poll and read bounded by a deadline. waitForLine scans that buffer line by line, readFor
 * only drains it, and waitForEnd reaps the child while still draining. Once waitForEnd has stored
 * the status, signal and the destructor leave the process alone; otherwise the destructor kills
 * and reaps it.
 */
#include "support/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

ChildProcess::ChildProcess(const std::vector<std::string>& argv)
{
    int fds[2];
    // With no program or no pipe, pid_ stays -1, so started() is false and every later call does
    // nothing.
    if (argv.empty() || ::pipe2(fds, O_CLOEXEC) != 0) return;
    // The argument array is built before fork, pointing into argv's strings, which outlive execv.
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_ = ::fork();
    // In the child: execv takes args[0] as a path, with no search; 127 is the status when it
    // fails.
    if (pid_ == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::dup2(fds[1], STDERR_FILENO);
        // The test's own handling of signals is not the program's.
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid_ < 0) {
        ::close(fds[0]);
        return;
    }
    out_ = fds[0];
}

ChildProcess::~ChildProcess()
{
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (out_ >= 0) ::close(out_);
}

bool ChildProcess::readSome(std::chrono::steady_clock::time_point deadline)
{
    if (out_ < 0) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    struct pollfd ready {out_, POLLIN, 0};
    // A deadline already passed becomes a timeout of 0, a poll that returns at once.
    const int n = ::poll(&ready, 1, static_cast<int>(std::max<long long>(0, left.count())));
    if (n < 0) return errno == EINTR;
    // Nothing arrived in time: the pipe is still open, and the caller checks the deadline itself.
    if (n == 0) return true;
    char buffer[4096];
    const ssize_t got = ::read(out_, buffer, sizeof buffer);
    if (got < 0) return errno == EINTR;
    if (got == 0) {
        ::close(out_);
        out_ = -1;
        return false;
    }
    output_.append(buffer, static_cast<size_t>(got));
    return true;
}

bool ChildProcess::waitForLine(std::string_view text, std::chrono::milliseconds guard)
{
    const auto deadline = std::chrono::steady_clock::now() + guard;
    for (;;) {
        // Whole lines only, from where the last wait stopped.
        for (size_t end; (end = output_.find('\n', scanned_)) != std::string::npos; scanned_ = end + 1)
            if (std::string_view(output_).substr(scanned_, end - scanned_).find(text) != std::string_view::npos) {
                scanned_ = end + 1;
                return true;
            }
        if (std::chrono::steady_clock::now() >= deadline || !readSome(deadline)) return false;
    }
}

void ChildProcess::readFor(std::chrono::milliseconds span)
{
    const auto deadline = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < deadline && readSome(deadline)) {
    }
}

void ChildProcess::signal(int signalNumber)
{
    if (pid_ > 0 && !status_) ::kill(pid_, signalNumber);
}

std::optional<int> ChildProcess::waitForEnd(std::chrono::milliseconds guard)
{
    // A second call returns the stored status without waiting again.
    if (pid_ <= 0 || status_) return status_;
    const auto deadline = std::chrono::steady_clock::now() + guard;
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) {
            // What it wrote just before ending may still be in the pipe: read to its end (a
            // guard only, for a pipe a child of its own keeps open).
            const auto drained = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::seconds(5));
            while (out_ >= 0 && std::chrono::steady_clock::now() < drained && readSome(drained)) {
            }
            return status_ = status;
        }
        // Any other waitpid failure gives up at once.
        if (ended < 0 && errno != EINTR) return std::nullopt;
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        // Keep reading, so that a program writing much never stalls on a full pipe.
        if (!readSome(std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(20))))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
