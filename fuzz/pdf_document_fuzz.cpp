// A downloaded PDF file as the program reads it in front (its page tree, its first page's saved
// states) and as the PDF worker takes it, here in this process under the fuzzer's own memory
// limit, so that what goes wrong in it is a finding: opened, its first page drawn whole at two
// sizes and in a tile, its links read, each reply read back as the program reads the worker's.
// What the worker's limits end (gigabytes, minutes, a stack overflow inside the PDF library) is
// a failed page in the program, not a finding: each input first goes, as in the program, to a
// worker (this program forked) under the worker's limits, and only what that worker answers in
// full is run again here.
#include "FuzzEnvironment.h"
#include "SizeMutator.h"

#include "platform/media/pdf/PdfDocument.h"
#include "platform/media/pdf/PdfPageContent.h"
#include "platform/media/pdf/PdfPageTree.h"
#include "platform/media/pdf/PdfWorker.h"
#include "platform/media/pdf/PdfWorkerProtocol.h"
#include "platform/media/pdf/PdfWorkerServer.h"

#include <sanitizer/common_interface_defs.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string_view>

namespace {

using platform::PdfWorkerChannel;
using platform::PdfWorkerProtocol;

// The reply's frame parsed as the program's end of the socket parses it.
PdfWorkerProtocol::Kind replyKind(const std::string& reply, std::string_view& payload)
{
    auto header = PdfWorkerProtocol::readHeader(std::string_view(reply).substr(0, PdfWorkerProtocol::kHeaderSize));
    if (!header || header->length != reply.size() - PdfWorkerProtocol::kHeaderSize) __builtin_trap();
    payload = std::string_view(reply).substr(PdfWorkerProtocol::kHeaderSize);
    return header->kind;
}

// The requests PdfDocument makes of the file, each answered by `ask` (nullopt: failed), the
// replies read as the program reads them. False when a request went unanswered.
using Ask = std::function<std::optional<std::string>(const std::string&)>;

bool drawFirstPage(const Ask& ask, double pixelsPerPoint, int x, int y, int w, int h)
{
    PdfWorkerProtocol::DrawRequest request;
    request.xres = request.yres = 72 * pixelsPerPoint;
    request.x = x;
    request.y = y;
    request.w = w;
    request.h = h;
    auto reply = ask(PdfWorkerProtocol::drawRequest(request));
    if (!reply) return false;
    std::string_view payload;
    if (replyKind(*reply, payload) == PdfWorkerProtocol::Kind::Picture) (void)PdfWorkerProtocol::readPicture(payload);
    return true;
}

bool readAsTheProgramDoes(const std::string& path, int maxNodes, const Ask& ask)
{
    auto opened = ask(PdfWorkerProtocol::openRequest(path));
    if (!opened) return false;
    std::string_view payload;
    if (replyKind(*opened, payload) != PdfWorkerProtocol::Kind::Opened) return true;
    auto sizes = PdfWorkerProtocol::readOpened(payload);
    if (!sizes || !platform::PdfPageContent::drawable(path, 0, maxNodes)) return true;
    // The sizes PdfDocument asks for: 200 and 120 pixels wide (within its pixel cap), a tile.
    const platform::Size page = sizes->front();
    if (page.width > 0 && page.height > 0 && 200 * 200 * page.height / page.width < 8'000'000) {
        if (!drawFirstPage(ask, 200 / page.width, -1, -1, -1, -1)) return false;
        if (!drawFirstPage(ask, 120 / page.width, -1, -1, -1, -1)) return false;
    }
    if (page.width * page.height * 4 < 8'000'000 && !drawFirstPage(ask, 2, 0, 512, 512, 512)) return false;
    auto links = ask(PdfWorkerProtocol::linksRequest(0));
    if (!links) return false;
    if (replyKind(*links, payload) == PdfWorkerProtocol::Kind::LinkList)
        (void)PdfWorkerProtocol::readLinkList(payload, static_cast<int>(sizes->size()));
    return true;
}

// A worker's death is a failed page, not the fuzzer's: the forked worker leaves the fuzzer's
// handlers, which would record its input as a crash.
void leaveTheFuzzersHandlers()
{
    __sanitizer_set_death_callback(nullptr);
    for (int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE, SIGXCPU, SIGALRM, SIGINT, SIGTERM, SIGUSR1, SIGUSR2})
        ::signal(signal, SIG_DFL);
}

// Whether a worker under the program's limits answers every request: this program forked,
// serving as teacher-pdf-worker does, asked over a socket as PdfDocument asks.
bool workerAnswers(const std::string& path, int maxNodes)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
    // The program's limits but a shorter CPU time (and so real time) a request: what takes a
    // worker seconds is a few of the inputs a replay runs, not a finding either way.
    platform::PdfWorker::Limits limits = platform::PdfWorker::limits();
    limits.pageCpuSeconds = std::min(limits.pageCpuSeconds, 2);
    limits.pageWallSeconds = std::min(limits.pageWallSeconds, 10.0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        leaveTheFuzzersHandlers();
        ::close(fds[0]);
        platform::PdfWorkerServer::limitProcess(static_cast<long long>(limits.memoryMegabytes) << 20);
        platform::PdfWorkerServer server;
        ::_exit(server.serve(fds[1], limits.pageCpuSeconds));
    }
    ::close(fds[1]);
    bool answered = pid > 0;
    if (answered) {
        platform::PdfWorkerChannel channel(fds[0]);
        const auto wall = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(limits.pageWallSeconds));
        answered = readAsTheProgramDoes(path, maxNodes, [&](const std::string& request) -> std::optional<std::string> {
            PdfWorkerChannel::Frame reply;
            const auto deadline = std::chrono::steady_clock::now() + wall;
            if (channel.send(request, deadline) != PdfWorkerChannel::Status::Ok ||
                channel.receive(reply, deadline) != PdfWorkerChannel::Status::Ok)
                return std::nullopt;
            return PdfWorkerProtocol::header(reply.kind, reply.payload.size()) + reply.payload;
        });
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    ::close(fds[0]);
    return answered;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path =
        FuzzEnvironment::shared().writeInput(std::string_view(reinterpret_cast<const char*>(data), size), "input.pdf");
    using Shape = platform::PdfPageTree::Shape;
    const int maxNodes = 2 * platform::PdfDocument::kMaxPages + 1;
    const Shape tree = platform::PdfPageTree::read(path, maxNodes);
    if (tree != Shape::RepeatsNode && tree != Shape::TooDeep && workerAnswers(path, maxNodes)) {
        platform::PdfWorkerServer server;
        readAsTheProgramDoes(path, maxNodes, [&](const std::string& request) -> std::optional<std::string> {
            auto header = PdfWorkerProtocol::readHeader(std::string_view(request).substr(0, PdfWorkerProtocol::kHeaderSize));
            return server.answer({header->kind, request.substr(PdfWorkerProtocol::kHeaderSize), nullptr});
        });
    }
    FuzzEnvironment::resetLoop();
    return 0;
}

namespace {

// Gives a page box (or the unit its points are counted in) other numbers: pages of a few
// points by tens of thousands, of none, of negative size.
size_t growPageSize(uint8_t* data, size_t size, size_t maxSize, std::mt19937& random)
{
    static const char* const kBoxes[] = {"/MediaBox", "/CropBox", "/UserUnit"};
    const std::string_view box = kBoxes[random() % 3];
    const std::vector<size_t> found = sizemutator::find(data, size, box);
    if (found.empty()) return 0;
    const size_t at = found[random() % found.size()] + box.size();
    const auto number = [&] { return std::to_string(sizemutator::pickSize(random) % 200001); };
    const std::string numbers = box == "/UserUnit" ? " " + number() : " [0 0 " + number() + " " + number() + "]";
    return sizemutator::replaceRun(data, size, maxSize, at, " [].-0123456789", numbers);
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed)
{
    return sizemutator::mutate(data, size, maxSize, seed, growPageSize);
}
