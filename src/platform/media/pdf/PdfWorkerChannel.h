#pragma once

#include "platform/media/pdf/PdfWorkerProtocol.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

struct msghdr;

namespace platform {

class PdfSharedPixels;

// One end of the local socket between the program and its PDF worker, moving whole frames of
// PdfWorkerProtocol. A frame's header is checked before its payload is read, so a worker
// claiming gigabytes gets no buffer for them. The program's end waits until a deadline and
// gives up at once when its cancel descriptor becomes readable; the worker's waits for good.
class PdfWorkerChannel {
public:
    using Deadline = std::optional<std::chrono::steady_clock::time_point>;
    enum class Status { Ok, Closed, TimedOut, Cancelled, Refused };

    // A picture's pixels are read straight into `picture`; the payload holds the rest.
    struct Frame {
        PdfWorkerProtocol::Kind kind = PdfWorkerProtocol::Kind::Failed;
        std::string payload;
        OffscreenPictureRef picture;
        uint16_t serial = 0;
    };

    explicit PdfWorkerChannel(int fd, int cancelFd = -1) : fd_(fd), cancelFd_(cancelFd) {}
    ~PdfWorkerChannel();
    PdfWorkerChannel(const PdfWorkerChannel&) = delete;
    PdfWorkerChannel& operator=(const PdfWorkerChannel&) = delete;

    Status send(std::string_view bytes, Deadline deadline = std::nullopt);
    // A short frame (a Memory request) whole, with `descriptor` passed to the other end.
    Status sendWithDescriptor(std::string_view frame, int descriptor, Deadline deadline = std::nullopt);
    // Refused for a header of another version or kind, bytes that bring descriptors (but the one
    // a taking end accepts), a length its kind cannot have, or a
    // picture whose size disagrees with its length or the pixel cap, or (shared) when this end
    // lent no memory or the size is more than it holds. A shared picture is received as a
    // Picture of this end's own, copied out of the memory lent.
    Status receive(Frame& frame, Deadline deadline = std::nullopt);
    // The memory this end lent the other for pictures, which shared pictures are read from.
    void readPicturesFrom(const PdfSharedPixels* pixels) { pixels_ = pixels; }
    // The descriptor that came with the last frame (a Memory request's), now the caller's; -1
    // when none came.
    int takeDescriptor();
    // This end (the worker's) takes the one descriptor a frame may bring with it, the memory lent
    // for pictures. The program's end takes none: every descriptor that comes is closed and its
    // bytes refused.
    void takeOnePassedDescriptor() { takesOne_ = true; }

private:
    int fd_;
    int cancelFd_;
    const PdfSharedPixels* pixels_ = nullptr;
    // A descriptor the other end passed with its last bytes.
    int passedFd_ = -1;
    bool takesOne_ = false;

    // Waits until the socket is ready for `events` (poll's), the deadline passes or the cancel comes.
    Status wait(short events, Deadline deadline);
    Status readExactly(char* out, size_t size, Deadline deadline);
    // Closes what `message` brought but the one descriptor this end may take; false when it
    // brought any other, or more than there was room for.
    bool keepPassed(msghdr& message);
};

}  // namespace platform
