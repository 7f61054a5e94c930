#include "pdf-worker/PdfWorkerServer.h"
#include "platform/media/pdf/PdfWorkerChannel.h"
#include "platform/media/pdf/PdfWorkerProtocol.h"

#include "BuildPaths.h"

#include <gtest/gtest.h>

#include "support/HangGuard.h"

#include <sys/socket.h>
#include <unistd.h>

#include <thread>

using platform::PdfWorkerChannel;
using platform::PdfWorkerProtocol;
using platform::PdfWorkerServer;
using Kind = PdfWorkerProtocol::Kind;

namespace {

const std::string kTwelvePages = std::string(SCHOOL_SIM_GENERATED_DIR) + "/course/reading-12.pdf";

constexpr long long kSecond = 1'000'000;

// The server answering on one end of a socket pair in a thread of the test, every request it
// runs taking `cost` of CPU time by its meter; the other end is the test's.
class ServerOnSocket {
public:
    explicit ServerOnSocket(long long cost, int pageCpuSeconds)
    {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        fd_ = fds[0];
        thread_ = std::thread([this, cost, pageCpuSeconds, theirs = fds[1]] {
            PdfWorkerServer server([this, cost](long long budget, const std::function<void()>& work) {
                budgets_.push_back(budget);
                work();
                return cost;
            });
            server.serve(theirs, pageCpuSeconds);
            ::close(theirs);
        });
    }
    ~ServerOnSocket() { stop(); }

    // The kind of the reply to `request`.
    Kind ask(std::string request)
    {
        PdfWorkerProtocol::stamp(request, ++serial_);
        PdfWorkerChannel channel(fd_);
        PdfWorkerChannel::Frame reply;
        const auto guard = std::chrono::steady_clock::now() + hangGuard();
        if (channel.send(request, guard) != PdfWorkerChannel::Status::Ok ||
            channel.receive(reply, guard) != PdfWorkerChannel::Status::Ok || reply.serial != serial_)
            return Kind::Open;
        return reply.kind;
    }

    // The CPU time each request was given, in order, once the server has ended.
    std::vector<long long> stop()
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (thread_.joinable()) thread_.join();
        return budgets_;
    }

private:
    int fd_ = -1;
    uint16_t serial_ = 0;
    std::vector<long long> budgets_;   // the server thread's until it is joined
    std::thread thread_;
};

std::string tile(int index, int x)
{
    PdfWorkerProtocol::DrawRequest request;
    request.index = index;
    request.xres = request.yres = 144;
    request.x = x;
    request.y = 0;
    request.w = request.h = 256;
    return PdfWorkerProtocol::drawRequest(request);
}

}  // namespace

// A page's tiles share one page's CPU time: each is given what the page's earlier tiles left,
// one past it is failed without drawing, and another page has its own time whole.
TEST(PdfWorkerServerTest, APagesTilesShareOnePagesCpuTime)
{
    ServerOnSocket server(5 * kSecond, 8);
    ASSERT_EQ(server.ask(PdfWorkerProtocol::openRequest(kTwelvePages)), Kind::Opened);
    EXPECT_EQ(server.ask(tile(0, 0)), Kind::Picture);
    EXPECT_EQ(server.ask(tile(0, 256)), Kind::Picture);
    EXPECT_EQ(server.ask(tile(0, 512)), Kind::Failed);
    EXPECT_EQ(server.ask(tile(1, 0)), Kind::Picture);
    EXPECT_EQ(server.ask(PdfWorkerProtocol::linksRequest(0)), Kind::LinkList);
    // The opening, page 1's first and second tiles, page 2's tile, page 1's links.
    const std::vector<long long> expected{8 * kSecond, 8 * kSecond, 3 * kSecond, 8 * kSecond, 8 * kSecond};
    EXPECT_EQ(server.stop(), expected);
}
