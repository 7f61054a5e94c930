#pragma once

#include "platform/media/pdf/PdfWorkerChannel.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace platform {

class PdfEngine;
class PdfSharedPixels;

// What the PDF worker process does: it opens one file with the PDF library and answers the
// program's requests about it (PdfWorkerProtocol) until the program closes the socket. Each
// request runs under the page's CPU-time limit and the whole process under its memory limit,
// both enforced by the system: a file that takes more ends the worker, and the program sees a
// failed page. The fuzz target calls answer() in its own process, as the worker does.
class PdfWorkerServer {
public:
    // Runs `work` with at most `budget` microseconds more of CPU time; what it took, in microseconds.
    using Metered = std::function<long long(long long budget, const std::function<void()>& work)>;

    // The worker's own: a request is bounded by the system's CPU-time limit and measured by the
    // process's CPU time, and the process confines itself once it has its file.
    PdfWorkerServer();
    // The tests': requests are bounded and measured by `metered`, and the process (theirs) is
    // not confined.
    explicit PdfWorkerServer(Metered metered);
    ~PdfWorkerServer();

    // The limits of the process the worker runs in: its address space (in a sanitized build,
    // whose shadow memory alone is terabytes of address space, the data it maps from now on)
    // and no core files.
    static void limitProcess(long long memoryBytes);
    // Answers the requests arriving on `fd` until the socket closes, confined
    // (PdfWorkerConfinement) from the file's opening on, each within
    // `pageCpuSeconds` more of CPU time, and all the drawings of one page within that together
    // (a page past it is failed); the process's exit status.
    int serve(int fd, int pageCpuSeconds);
    // The reply (a whole frame) to one request.
    std::string answer(const PdfWorkerChannel::Frame& request);

private:
    // The reply's frame: `head`, then the picture's pixels when there is one (drawn into the
    // program's memory when it lent some).
    struct Reply {
        std::string head;
        OffscreenPictureRef picture;
    };
    Reply reply(const PdfWorkerChannel::Frame& request);

    Metered metered_;
    bool confines_ = true;
    std::unique_ptr<PdfEngine> engine_;
    // The file the engine opened, which the confined worker may still read.
    std::string document_;
    bool confined_ = false;
    // The memory the program lent for pictures (PdfSharedPixels), once it has.
    std::shared_ptr<PdfSharedPixels> pixels_;
    // The CPU time each page's drawings have taken so far.
    std::map<int, long long> pageCpuMicros_;
};

}  // namespace platform
