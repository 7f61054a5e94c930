/*
 * Moves protocol frames over the socket with non-blocking calls guarded by poll, so every read and
 * write keeps to the deadline and the cancel descriptor. wait is the only place that blocks, and
 * send, readExactly and sendWithDescriptor each call it before touching the socket. receive reads
 * the fixed header first and lets PdfWorkerProtocol bound the payload by its kind before any
 * buffer is sized. Descriptors arriving with bytes pass through keepPassed, which keeps in
 * passedFd_ the single one a taking end accepts, or else closes them all.
 */
#include "platform/media/pdf/PdfWorkerChannel.h"

#include "platform/media/pdf/PdfSharedPixels.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <utility>
#include <vector>

namespace platform {

PdfWorkerChannel::~PdfWorkerChannel()
{
    // passedFd_ is still owned here only when no caller took it with takeDescriptor.
    if (passedFd_ >= 0) ::close(passedFd_);
}

PdfWorkerChannel::Status PdfWorkerChannel::wait(short events, Deadline deadline)
{
    for (;;) {
        int timeout = -1;
        if (deadline) {
            // duration_cast truncates, so one millisecond is added: with 1.9 ms left the count is
            // 1 and poll waits 2 ms, rather than waking just short of the deadline and spinning.
            // The 60 s cap bounds only one poll, because the loop recomputes what is left.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return Status::TimedOut;
            timeout = static_cast<int>(std::min<long long>(left.count() + 1, 60'000));
        }
        pollfd fds[2] = {{fd_, events, 0}, {cancelFd_, POLLIN, 0}};
        const int ready = ::poll(fds, cancelFd_ >= 0 ? 2 : 1, timeout);
        if (ready < 0 && errno != EINTR) return Status::Closed;
        // An interrupted poll or a poll timeout loops back, where the deadline is checked again.
        if (ready <= 0) continue;
        // Cancel is checked first, so it wins even when the socket is ready at the same moment.
        if (cancelFd_ >= 0 && fds[1].revents) return Status::Cancelled;
        // Hangup and error count as ready, so the send or recvmsg that follows reports them as
        // Closed.
        if (fds[0].revents & (events | POLLHUP | POLLERR)) return Status::Ok;
        if (fds[0].revents & POLLNVAL) return Status::Closed;
    }
}

PdfWorkerChannel::Status PdfWorkerChannel::send(std::string_view bytes, Deadline deadline)
{
    while (!bytes.empty()) {
        if (Status status = wait(POLLOUT, deadline); status != Status::Ok) return status;
        // No SIGPIPE when the worker has gone: that is an answer here, not the program's end.
        const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        // MSG_DONTWAIT keeps a nearly full buffer from blocking past the deadline; EAGAIN just
        // goes back to wait.
        if (sent < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return Status::Closed;
        }
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return Status::Ok;
}

bool PdfWorkerChannel::keepPassed(msghdr& message)
{
    // Every descriptor the kernel put in this process is closed here unless kept: one left open
    // would be the process's until it ends, and a peer sending them could use up its table.
    bool fits = (message.msg_flags & MSG_CTRUNC) == 0;
    std::vector<int> passed;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        // Any control message other than passed descriptors gets the bytes refused, yet the loop
        // goes on collecting later descriptors so that they are closed too.
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) {
            fits = false;
            continue;
        }
        // cmsg_len covers the header plus the descriptors, so subtracting CMSG_LEN(0) leaves their
        // count.
        const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
            passed.push_back(fd);
        }
    }
    if (passed.empty() && fits) return true;
    // A taking end keeps a descriptor only when it came alone and nothing was cut off; a newer one
    // closes and replaces the older one.
    if (takesOne_ && fits && passed.size() == 1) {
        if (passedFd_ >= 0) ::close(passedFd_);
        passedFd_ = passed.front();
        return true;
    }
    for (int fd : passed) ::close(fd);
    return false;
}

PdfWorkerChannel::Status PdfWorkerChannel::readExactly(char* out, size_t size, Deadline deadline)
{
    while (size > 0) {
        if (Status status = wait(POLLIN, deadline); status != Status::Ok) return status;
        iovec part{out, size};
        // There is room for one descriptor only: more set MSG_CTRUNC, which keepPassed refuses.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof(control);
        // MSG_CMSG_CLOEXEC keeps a kept descriptor from being inherited by a program this process
        // executes.
        const ssize_t got = ::recvmsg(fd_, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        // Descriptors are screened before end of stream is reported, so even a final empty read
        // closes what came with it.
        if (got >= 0 && !keepPassed(message)) return Status::Refused;
        if (got == 0) return Status::Closed;
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return Status::Closed;
        }
        out += got;
        size -= static_cast<size_t>(got);
    }
    return Status::Ok;
}

PdfWorkerChannel::Status PdfWorkerChannel::receive(Frame& frame, Deadline deadline)
{
    char bytes[PdfWorkerProtocol::kHeaderSize];
    if (Status status = readExactly(bytes, sizeof(bytes), deadline); status != Status::Ok) return status;
    auto header = PdfWorkerProtocol::readHeader(std::string_view(bytes, sizeof(bytes)));
    if (!header) return Status::Refused;
    frame.kind = header->kind;
    frame.serial = header->serial;
    // This is cleared so that a picture from an earlier frame read into the same Frame does not
    // outlive a reply that has none.
    frame.picture = nullptr;
    // A shared picture's payload is only its 8-byte size; the pixels are copied from the lent
    // memory, and the frame is relabelled Picture so callers handle one kind.
    if (header->kind == PdfWorkerProtocol::Kind::SharedPicture) {
        frame.payload.resize(header->length);
        if (Status status = readExactly(frame.payload.data(), frame.payload.size(), deadline); status != Status::Ok)
            return status;
        frame.kind = PdfWorkerProtocol::Kind::Picture;
        const auto size = PdfWorkerProtocol::readPictureSize(frame.payload);
        if (!size || !pixels_) return Status::Refused;
        frame.picture = pixels_->copy(size->width, size->height);
        return frame.picture ? Status::Ok : Status::Refused;
    }
    if (header->kind != PdfWorkerProtocol::Kind::Picture) {
        frame.payload.resize(header->length);
        return readExactly(frame.payload.data(), frame.payload.size(), deadline);
    }
    // Only the size part is read first. For 100 by 50 pixels the length is 8 + 20000 = 20008: 8
    // bytes land in payload, pictureFor checks the total, and 20000 pixel bytes go straight into
    // the new picture.
    frame.payload.resize(std::min<size_t>(header->length, PdfWorkerProtocol::kPictureSizeBytes));
    if (Status status = readExactly(frame.payload.data(), frame.payload.size(), deadline); status != Status::Ok)
        return status;
    frame.picture = PdfWorkerProtocol::pictureFor(frame.payload, header->length);
    if (!frame.picture) return Status::Refused;
    return readExactly(reinterpret_cast<char*>(frame.picture->data()), header->length - frame.payload.size(), deadline);
}

}  // namespace platform

namespace platform {

// Ownership passes to the caller, and the destructor no longer closes it.
int PdfWorkerChannel::takeDescriptor() { return std::exchange(passedFd_, -1); }

PdfWorkerChannel::Status PdfWorkerChannel::sendWithDescriptor(std::string_view frame, int descriptor, Deadline deadline)
{
    Status status = wait(POLLOUT, deadline);
    if (status == Status::Ok) {
        // The frame is a few bytes: it goes whole with the descriptor, or the other end is done.
        iovec part{const_cast<char*>(frame.data()), frame.size()};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof(control);
        cmsghdr* c = CMSG_FIRSTHDR(&message);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &descriptor, sizeof(int));
        ssize_t sent = -1;
        // With no MSG_DONTWAIT, the few bytes go in one call once the socket is writable, retried
        // only on interruption; any shorter count counts as the other end being gone. `descriptor`
        // itself is not closed here.
        do {
            sent = ::sendmsg(fd_, &message, MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        if (sent != static_cast<ssize_t>(frame.size())) status = Status::Closed;
    }
    return status;
}

}  // namespace platform
