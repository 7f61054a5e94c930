#pragma once

#include "platform/media/pdf/PdfSharedPixels.h"
#include "platform/media/pdf/PdfWorkerChannel.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The program's side of one PDF worker process (teacher-pdf-worker, found beside the running
// program): it starts it under its limits and asks it one request at a time. A request gets no
// more than the page's wall-clock time, and ends at once when the cancel descriptor given at
// the start becomes readable. A worker that fails a request in any way (it died of a signal or
// a limit, ran out of time, was cancelled, answered outside the protocol) is ended and spent:
// the caller starts a fresh one for the next request.
class PdfWorker {
public:
    struct Limits {
        int memoryMegabytes = 1024;    // address space (data mapped, in a sanitized build)
        int pageCpuSeconds = 8;        // CPU time of one request: an opening, a page, its links
        double pageWallSeconds = 20;   // real time of one request, watched by the program
    };
    static Limits limits();
    // Tests lower the limits so that hostile files fail in a moment.
    static void setLimits(const Limits& limits);

    // Tests start a stand-in (its command, to which the limits are added) instead of the
    // worker; an empty command is the worker again.
    static void setProgramForTests(std::vector<std::string> command);
    // How many workers were started so far.
    static int startedCount();
    // How many requests the wall-clock limit ended so far (what a test counts instead of the
    // seconds around them, which a loaded machine stretches).
    static int outOfTimeCount();

    // The worker program beside the running one.
    static std::string programPath();
    // Null when the worker cannot be started. `cancelFd` stays the caller's.
    static std::unique_ptr<PdfWorker> start(int cancelFd);
    // Ends the process (SIGKILL) and waits for it.
    ~PdfWorker();
    PdfWorker(const PdfWorker&) = delete;
    PdfWorker& operator=(const PdfWorker&) = delete;

    // The reply to a request (a whole frame): of the kind `expected`, or Failed; nullopt when
    // the worker failed it, including by answering another kind or another request.
    std::optional<PdfWorkerChannel::Frame> ask(std::string request, PdfWorkerProtocol::Kind expected);
    // Ends the worker (it answered outside what was asked).
    void refuse();
    bool spent() const { return spent_; }

    // The workers running now, by process id (tests end one mid-page, or see that none is left).
    static std::vector<int> runningPids();

private:
    PdfWorker(int pid, int fd, int cancelFd, int messagesFd, std::unique_ptr<PdfSharedPixels> pixels);
    void end();
    // Writes what the worker said on its standard error since last time to the debug log.
    void passOnMessages();

    int pid_;
    int fd_;
    int cancelFd_;
    // The reading end of the worker's standard error, while the debug log is on (-1: off).
    int messagesFd_;
    // The memory lent to this worker for its pictures (none: they come through the socket).
    std::unique_ptr<PdfSharedPixels> pixels_;
    bool spent_ = false;
    uint16_t serial_ = 0;
};

}  // namespace platform
