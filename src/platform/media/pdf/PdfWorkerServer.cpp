#include "platform/media/pdf/PdfWorkerServer.h"

#include "platform/media/pdf/PdfDocument.h"
#include "platform/media/pdf/PdfEngine.h"

#include <sys/resource.h>
#include <sys/time.h>

#include <fstream>
#include <string>

// Sanitizers reserve terabytes of address space for their shadow memory as the process starts.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PDF_WORKER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PDF_WORKER_SANITIZED 1
#endif
#endif

namespace platform {

namespace {

// Seconds of CPU time the process has used, to the nearest (the limit counts whole seconds).
rlim_t cpuSecondsUsed()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long long micros = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1'000'000LL + usage.ru_utime.tv_usec +
                             usage.ru_stime.tv_usec;
    return static_cast<rlim_t>((micros + 500'000) / 1'000'000);
}

// The process gets SIGXCPU, which ends it, once it has used `seconds` more (give or take half a
// second).
void limitNextRequest(int seconds)
{
    rlimit limit{};
    getrlimit(RLIMIT_CPU, &limit);
    limit.rlim_cur = cpuSecondsUsed() + static_cast<rlim_t>(seconds);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max) limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_CPU, &limit);
}

#ifdef PDF_WORKER_SANITIZED
// The bytes of private writable memory the process has mapped (the kernel's VmData), which
// RLIMIT_DATA bounds.
long long dataBytesMapped()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmData:", 0) == 0) return std::stoll(line.substr(7)) * 1024;
    return 0;
}
#endif

}  // namespace

PdfWorkerServer::PdfWorkerServer() = default;
PdfWorkerServer::~PdfWorkerServer() = default;

void PdfWorkerServer::limitProcess(long long memoryBytes)
{
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
#ifndef PDF_WORKER_SANITIZED
    const rlimit space{static_cast<rlim_t>(memoryBytes), static_cast<rlim_t>(memoryBytes)};
    setrlimit(RLIMIT_AS, &space);
#else
    // Under a sanitizer the shadow (already mapped, and counted as data) leaves no room for an
    // address-space limit: the limit is on the data mapped from here on instead.
    const auto data = static_cast<rlim_t>(dataBytesMapped() + memoryBytes);
    const rlimit mapped{data, data};
    setrlimit(RLIMIT_DATA, &mapped);
#endif
}

int PdfWorkerServer::serve(int fd, int pageCpuSeconds)
{
    PdfWorkerChannel channel(fd);
    for (;;) {
        PdfWorkerChannel::Frame request;
        const PdfWorkerChannel::Status status = channel.receive(request);
        if (status == PdfWorkerChannel::Status::Closed) return 0;
        if (status != PdfWorkerChannel::Status::Ok) return 2;
        limitNextRequest(pageCpuSeconds);
        const Reply answer = reply(request);
        if (channel.send(answer.head) != PdfWorkerChannel::Status::Ok) return 0;
        const auto* pixels = answer.picture ? reinterpret_cast<const char*>(answer.picture->data()) : nullptr;
        if (pixels && channel.send(std::string_view(pixels, static_cast<size_t>(answer.picture->stride()) *
                                                                answer.picture->height())) != PdfWorkerChannel::Status::Ok)
            return 0;
    }
}

std::string PdfWorkerServer::answer(const PdfWorkerChannel::Frame& request)
{
    const Reply answer = reply(request);
    return answer.picture ? PdfWorkerProtocol::pictureReply(*answer.picture) : answer.head;
}

PdfWorkerServer::Reply PdfWorkerServer::reply(const PdfWorkerChannel::Frame& request)
{
    using Kind = PdfWorkerProtocol::Kind;
    switch (request.kind) {
    case Kind::Open:
        engine_ = PdfEngine::open(request.payload, PdfDocument::kMaxPages);
        if (engine_) return {PdfWorkerProtocol::openedReply(engine_->pageSizes()), nullptr};
        break;
    case Kind::Draw:
        if (auto draw = PdfWorkerProtocol::readDrawRequest(request.payload); draw && engine_) {
            OffscreenPictureRef picture = engine_->draw(draw->index, draw->xres, draw->yres, draw->x, draw->y, draw->w, draw->h);
            if (picture && static_cast<long long>(picture->width()) * picture->height() <= PdfDocument::kMaxPagePixels)
                return {PdfWorkerProtocol::pictureReplyHead(*picture), picture};
        }
        break;
    case Kind::Links:
        if (auto index = PdfWorkerProtocol::readLinksRequest(request.payload); index && engine_)
            return {PdfWorkerProtocol::linkListReply(engine_->links(*index)), nullptr};
        break;
    default:
        break;
    }
    return {PdfWorkerProtocol::failedReply(), nullptr};
}

}  // namespace platform
