#include "platform/media/pdf/PdfWorkerChannel.h"
#include "platform/media/pdf/PdfWorkerProtocol.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <limits>

using platform::PdfWorkerChannel;
using platform::PdfWorkerProtocol;
namespace {

template <typename T>
std::string bytesOf(T value)
{
    std::string out(sizeof(T), '\0');
    std::memcpy(out.data(), &value, sizeof(T));
    return out;
}

std::string pictureFrame(int32_t width, int32_t height, size_t pixelBytes)
{
    const std::string payload = bytesOf(width) + bytesOf(height) + std::string(pixelBytes, '\xff');
    return PdfWorkerProtocol::header(PdfWorkerProtocol::Kind::Picture, payload.size()) + payload;
}

// What the program's end makes of `bytes` sent by a worker: the status, and the picture when
// the frame is one.
struct Received {
    PdfWorkerChannel::Status status;
    platform::OffscreenPictureRef picture;
};

Received receive(const std::string& bytes)
{
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    // A writer of its own: a frame may be larger than the socket's buffer.
    std::string sent = bytes;
    const pid_t writer = ::fork();
    if (writer == 0) {
        ::close(fds[0]);
        (void)!::write(fds[1], sent.data(), sent.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    PdfWorkerChannel channel(fds[0]);
    PdfWorkerChannel::Frame frame;
    Received received{channel.receive(frame, std::chrono::steady_clock::now() + std::chrono::seconds(30)), nullptr};
    if (received.status == PdfWorkerChannel::Status::Ok && frame.kind == PdfWorkerProtocol::Kind::Picture)
        received.picture = frame.picture;
    ::close(fds[0]);
    ::waitpid(writer, nullptr, 0);
    return received;
}

}  // namespace

// A worker reading a hostile file may answer anything: a size no page has, a length that
// disagrees with it, another version. None gets a buffer or a picture.
TEST(PdfWorkerProtocolTest, TheReaderRefusesARepliesImpossibleSize)
{
    using Status = PdfWorkerChannel::Status;
    std::string overLong = PdfWorkerProtocol::header(PdfWorkerProtocol::Kind::Picture, 0);
    const uint32_t claimed = std::numeric_limits<uint32_t>::max();
    std::memcpy(overLong.data() + 8, &claimed, sizeof(claimed));
    std::string otherVersion = pictureFrame(2, 2, 16);
    otherVersion[2] = 9;
    struct Case {
        const char* name;
        std::string bytes;
        Status status;
        bool picture;
    };
    const Case cases[] = {
        {"a picture", pictureFrame(2, 3, 24), Status::Ok, true},
        {"a length of 4 GB", overLong, Status::Refused, false},
        {"another version", otherVersion, Status::Refused, false},
        {"no header", std::string("PX") + std::string(30, '\0'), Status::Refused, false},
        {"fewer pixels than its size", pictureFrame(100, 100, 16), Status::Refused, false},
        {"more pixels than its size", pictureFrame(2, 2, 20), Status::Refused, false},
        {"a size past the cap", pictureFrame(4000, 2001, 16), Status::Refused, false},
        {"sides whose product wraps", pictureFrame(65536, 65536, 0), Status::Refused, false},
        {"a negative size", pictureFrame(-2, -2, 16), Status::Refused, false},
        {"cut short", pictureFrame(2, 2, 16).substr(0, 20), Status::Closed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Received received = receive(c.bytes);
        EXPECT_EQ(received.status, c.status);
        EXPECT_EQ(received.picture != nullptr, c.picture);
        if (received.picture) { EXPECT_EQ(received.picture->height(), 3); }
    }
}

TEST(PdfWorkerProtocolTest, PageSizesAndLinksAreReadWithinTheirCounts)
{
    const std::string sizes = PdfWorkerProtocol::openedReply({{595, 842}, {842, 595}});
    auto read = PdfWorkerProtocol::readOpened(std::string_view(sizes).substr(PdfWorkerProtocol::kHeaderSize));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[1].width, 842);
    const auto opened = [](uint32_t count, const std::string& rest) {
        return PdfWorkerProtocol::readOpened(bytesOf(count) + rest);
    };
    EXPECT_FALSE(opened(0, ""));
    EXPECT_FALSE(opened(3, bytesOf(1.0) + bytesOf(1.0)));
    EXPECT_FALSE(opened(1'000'000, std::string(16, '\0')));
    EXPECT_FALSE(opened(1, bytesOf(std::numeric_limits<double>::quiet_NaN()) + bytesOf(1.0)));

    platform::PdfLink out{{10, 20, 30, 40}, "https://example.com/", 0}, inside{{0, 0, 5, 5}, "", 2};
    const std::string links = PdfWorkerProtocol::linkListReply({out, inside});
    auto list = PdfWorkerProtocol::readLinkList(std::string_view(links).substr(PdfWorkerProtocol::kHeaderSize), 3);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].uri, "https://example.com/");
    EXPECT_EQ((*list)[1].page, 2);
    // A link to a page the document does not have, and an address longer than the payload.
    EXPECT_FALSE(PdfWorkerProtocol::readLinkList(std::string_view(links).substr(PdfWorkerProtocol::kHeaderSize), 1));
    std::string cut = links.substr(PdfWorkerProtocol::kHeaderSize);
    cut.resize(cut.size() - 3);
    EXPECT_FALSE(PdfWorkerProtocol::readLinkList(cut, 3));
}
