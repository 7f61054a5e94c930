#include "pdf-worker/PdfWorkerServer.h"

#include "platform/media/pdf/PdfDocument.h"
#include "platform/media/pdf/PdfSharedPixels.h"
#include "pdf-worker/PdfEngine.h"
#include "pdf-worker/PdfWorkerConfinement.h"

#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <utility>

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

// Microseconds of CPU time the process has used.
long long cpuMicrosUsed()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1'000'000LL + usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
}

// The process gets SIGXCPU, which ends it, once it has used `micros` more (the limit counts
// whole seconds: give or take half a second).
void limitNextRequest(long long micros)
{
    rlimit limit{};
    getrlimit(RLIMIT_CPU, &limit);
    limit.rlim_cur = static_cast<rlim_t>((cpuMicrosUsed() + micros + 500'000) / 1'000'000);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max) limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_CPU, &limit);
}

long long meteredBySystem(long long budget, const std::function<void()>& work)
{
    limitNextRequest(budget);
    const long long before = cpuMicrosUsed();
    work();
    return cpuMicrosUsed() - before;
}

// The page a request draws, if it draws one.
std::optional<int> pageDrawn(const PdfWorkerChannel::Frame& request)
{
    if (request.kind != PdfWorkerProtocol::Kind::Draw) return std::nullopt;
    auto draw = PdfWorkerProtocol::readDrawRequest(request.payload);
    return draw ? std::optional<int>(draw->index) : std::nullopt;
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

PdfWorkerServer::PdfWorkerServer() : metered_(meteredBySystem) {}

PdfWorkerServer::PdfWorkerServer(Metered metered) : metered_(std::move(metered)), confines_(false) {}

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
    channel.takeOnePassedDescriptor();
    for (;;) {
        PdfWorkerChannel::Frame request;
        const PdfWorkerChannel::Status status = channel.receive(request);
        if (status == PdfWorkerChannel::Status::Closed) return 0;
        if (status != PdfWorkerChannel::Status::Ok) return 2;
        if (request.kind == PdfWorkerProtocol::Kind::Memory) {
            pixels_ = PdfSharedPixels::adopt(channel.takeDescriptor());
            if (!pixels_) return 2;
            continue;
        }
        // A page's drawings share one page's time, however many tiles and scales it is asked
        // in: a page that costs more fails instead of costing it again for every tile.
        const std::optional<int> page = pageDrawn(request);
        const long long budget = pageCpuSeconds * 1'000'000LL - (page ? pageCpuMicros_[*page] : 0);
        if (budget < 500'000) {
            std::string failed = PdfWorkerProtocol::failedReply();
            PdfWorkerProtocol::stamp(failed, request.serial);
            if (channel.send(failed) != PdfWorkerChannel::Status::Ok) return 0;
            continue;
        }
        std::optional<Reply> replied;
        const long long spent = metered_(budget, [&] { replied.emplace(reply(request)); });
        if (page) pageCpuMicros_[*page] += spent;
        if (!replied) return 2;
        Reply& answer = *replied;
        // Once it has its file, the worker reads, draws and answers, and nothing more.
        if (engine_ && confines_ && !confined_) {
            if (!PdfWorkerConfinement::apply(document_)) return 2;
            confined_ = true;
        }
        // A picture drawn into the program's memory is answered with its size alone.
        if (answer.picture && pixels_) answer.head = PdfWorkerProtocol::sharedPictureReplyHead(*answer.picture);
        else if (answer.picture) answer.head = PdfWorkerProtocol::pictureReply(*answer.picture);
        answer.picture = nullptr;
        PdfWorkerProtocol::stamp(answer.head, request.serial);
        if (channel.send(answer.head) != PdfWorkerChannel::Status::Ok) return 0;
    }
}

std::string PdfWorkerServer::answer(const PdfWorkerChannel::Frame& request)
{
    const Reply answer = reply(request);
    std::string whole = answer.picture ? PdfWorkerProtocol::pictureReply(*answer.picture) : answer.head;
    PdfWorkerProtocol::stamp(whole, request.serial);
    return whole;
}

PdfWorkerServer::Reply PdfWorkerServer::reply(const PdfWorkerChannel::Frame& request)
{
    using Kind = PdfWorkerProtocol::Kind;
    switch (request.kind) {
    case Kind::Open:
        engine_ = PdfEngine::open(request.payload, PdfDocument::kMaxPages);
        document_ = request.payload;
        if (engine_) return {PdfWorkerProtocol::openedReply(engine_->pageSizes()), nullptr};
        break;
    case Kind::Draw:
        if (auto draw = PdfWorkerProtocol::readDrawRequest(request.payload); draw && engine_) {
            const auto inLentMemory = [this](int width, int height) -> OffscreenPictureRef {
                if (static_cast<long long>(width) * height > PdfDocument::kMaxPagePixels) return nullptr;
                return PdfSharedPixels::picture(pixels_, width, height);
            };
            OffscreenPictureRef picture = engine_->draw(draw->index, draw->xres, draw->yres, draw->x, draw->y, draw->w,
                                                        draw->h, pixels_ ? PdfEngine::PictureMaker(inLentMemory) : nullptr);
            if (picture) return {PdfWorkerProtocol::pictureReplyHead(*picture), std::move(picture)};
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
