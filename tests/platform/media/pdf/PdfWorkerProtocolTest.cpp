#include "platform/media/pdf/PdfDocument.h"
#include "platform/media/pdf/PdfSharedPixels.h"
#include "platform/media/pdf/PdfWorkerChannel.h"
#include "platform/media/pdf/PdfWorkerProtocol.h"
#include "platform/base/Log.h"
#include "platform/base/TempFolder.h"
#include "platform/device/ProcessPrivacy.h"
#include "support/PdfStandIn.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <linux/landlock.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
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

// The descriptors the process has open on `file` (others come and go with the threads of
// earlier tests).
int descriptorsOpenOn(const std::string& file)
{
    int count = 0;
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder) return -1;
    while (dirent* entry = ::readdir(folder)) {
        char target[256];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t length = ::readlink(link.c_str(), target, sizeof(target));
        count += length >= 0 && std::string(target, static_cast<size_t>(length)) == file;
    }
    ::closedir(folder);
    return count;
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
    Received received{channel.receive(frame, std::chrono::steady_clock::now() + hangGuard()), nullptr};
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

    // A page's links past the stated number, and an address past the stated length, are dropped.
    const platform::PdfLink tooLong{{0, 0, 5, 5}, "https://example.com/" + std::string(platform::PdfDocument::kMaxLinkAddressBytes, 'a'), 0};
    std::vector<platform::PdfLink> many(platform::PdfDocument::kMaxPageLinks + 10, out);
    many.insert(many.begin(), tooLong);
    const std::string capped = PdfWorkerProtocol::linkListReply(many);
    list = PdfWorkerProtocol::readLinkList(std::string_view(capped).substr(PdfWorkerProtocol::kHeaderSize), 3);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), static_cast<size_t>(platform::PdfDocument::kMaxPageLinks));
    EXPECT_EQ(list->front().uri, "https://example.com/");
    EXPECT_LT(capped.size(), 2u << 20);
}

// A worker answering other than asked (a stand-in here) is refused and ended: a whole page of
// another shape than asked, pages past the format's limit (the file does not open), a picture
// sent twice (taken for the reply to the next request, its replies would all be one behind).
TEST(PdfWorkerProtocolTest, RepliesOtherThanAskedAreRefusedAndTheWorkerEnded)
{
    using platform::PdfDocument;
    using platform::PdfWorker;
    TempFolder folder;
    const std::string path = folder / "any.pdf";
    std::ofstream(path) << "%PDF-1.4\n";
    struct Case {
        const char* mode;
        bool opens;
        bool firstDrawn;
        bool secondDrawn;
    };
    const Case cases[] = {
        {"plain", true, true, true},
        {"wrong-shape", true, false, false},
        {"huge-pages", false, false, false},
        {"twice", true, true, false},
        {"shared", true, true, true},
        {"shared-wrong-shape", true, false, false},
        {"shared-too-big", true, false, false},
        // The memory lent is sealed: the worker's tries to resize it fail, and the program's
        // reading of it does not fault.
        {"resize", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        PdfStandIn standIn(c.mode);
        const std::vector<int> before = PdfWorker::runningPids();
        auto document = PdfDocument::open(path);
        EXPECT_EQ(document != nullptr, c.opens);
        EXPECT_EQ(PdfWorker::runningPids().size(), before.size() + (c.opens ? 1 : 0));
        if (!document) continue;
        auto first = document->renderPicture(0, 640, 828);
        EXPECT_EQ(first != nullptr, c.firstDrawn);
        if (first) { EXPECT_EQ(first->width(), 640); }
        EXPECT_EQ(document->renderPicture(1, 640, 828) != nullptr, c.secondDrawn);
        // A worker that answered other than asked is gone.
        EXPECT_EQ(PdfWorker::runningPids().size(), before.size() + (c.secondDrawn ? 1 : 0));
    }
}

// The worker after one that failed opens the file again: a file that now has other pages (the
// stand-in counts two pages first, three after) is no longer the document open, and is not drawn.
TEST(PdfWorkerProtocolTest, AFreshWorkerMustCountTheDocumentsPages)
{
    using platform::PdfDocument;
    TempFolder folder;
    const std::string path = folder / "any.pdf";
    std::ofstream(path) << "%PDF-1.4\n";
    PdfStandIn standIn("recount", folder / "counted");
    auto document = PdfDocument::open(path);
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->pageCount(), 2);
    // The stand-in ends at a drawing of the first page.
    EXPECT_EQ(document->renderPicture(0, 200, 200), nullptr);
    EXPECT_EQ(document->renderPicture(1, 200, 200), nullptr);
}

// The worker gets its channel (descriptor 3) beside the standard three, and none of the client's
// other descriptors: not even a socket open without close-on-exec.
TEST(PdfWorkerProtocolTest, TheWorkerGetsOnlyItsChannelAndTheStandardDescriptors)
{
    using platform::PdfDocument;
    TempFolder folder;
    const std::string path = folder / "any.pdf";
    std::ofstream(path) << "%PDF-1.4\n";
    const int inherited = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(inherited, 3);
    PdfStandIn standIn("fds");
    auto document = PdfDocument::open(path);
    ::close(inherited);
    ASSERT_NE(document, nullptr);
    const auto links = document->pageLinks(0);
    ASSERT_EQ(links.size(), 1u);
    const std::string list = links[0].uri.substr(links[0].uri.rfind('/') + 1);
    const std::vector<int> descriptors = PdfStandIn::descriptors(list);
    EXPECT_NE(std::find(descriptors.begin(), descriptors.end(), 3), descriptors.end()) << list;
    for (int descriptor : descriptors) EXPECT_LE(descriptor, 3) << list;
}

// A stand-in confined as the worker confines itself once it has its file tries to connect to
// loopback, write a file in the temporary folder and start a program: each is refused. It
// starts without the client's environment.
TEST(PdfWorkerProtocolTest, TheWorkerIsConfinedOnceItHasItsFile)
{
    using platform::PdfDocument;
    TempFolder folder;
    const std::string path = folder / "any.pdf";
    std::ofstream(path) << "%PDF-1.4\n";
    ::setenv("TEACHER_TEST_SECRET", "1", 1);
    PdfStandIn standIn("confined", folder.path());
    auto document = PdfDocument::open(path);
    ::unsetenv("TEACHER_TEST_SECRET");
    ASSERT_NE(document, nullptr);
    const auto links = document->pageLinks(0);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].uri, "https://example.com/connect=EPERM,write=EPERM,start=EPERM,env=none");
    EXPECT_FALSE(std::ifstream(folder / "written").good());
}

// A picture whose pixels come in the memory the program lent: read within that memory's size
// only, from that memory only, into a picture of the program's own. A size more than the memory
// holds, or a picture when none was lent, is refused; memory the worker passes of its own is
// not read.
TEST(PdfWorkerProtocolTest, ASharedPictureIsReadFromTheMemoryLentOnly)
{
    using Status = PdfWorkerChannel::Status;
    struct Case {
        const char* name;
        bool lent;
        int32_t width, height;
        bool ownMemoryPassed;
        Status status;
    };
    const Case cases[] = {
        {"its size", true, 2, 3, false, Status::Ok},
        {"less than the memory holds", true, 1, 3, false, Status::Ok},
        {"nothing lent", false, 2, 3, false, Status::Refused},
        {"more than the memory holds", true, 3, 3, false, Status::Refused},
        {"past the pixel cap", true, 4000, 2001, false, Status::Refused},
        // The program takes no descriptor from its worker: one that comes fails the reply.
        {"the worker's own memory passed", true, 2, 3, true, Status::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        auto lent = platform::PdfSharedPixels::create(2 * 3 * 4);
        ASSERT_NE(lent, nullptr);
        auto worker = platform::PdfSharedPixels::adopt(::dup(lent->descriptor()));
        ASSERT_NE(worker, nullptr);
        auto drawn = platform::PdfSharedPixels::picture(worker, 2, 3);
        ASSERT_NE(drawn, nullptr);
        std::memset(drawn->data(), 0x7f, 2 * 3 * 4);
        const std::string head = PdfWorkerProtocol::header(PdfWorkerProtocol::Kind::SharedPicture, 8) +
                                 bytesOf<int32_t>(c.width) + bytesOf<int32_t>(c.height);
        PdfWorkerChannel sender(fds[1]);
        if (c.ownMemoryPassed) {
            auto own = platform::PdfSharedPixels::create(2 * 3 * 4);
            ASSERT_NE(own, nullptr);
            ASSERT_EQ(sender.sendWithDescriptor(head, own->descriptor()), Status::Ok);
        } else {
            ASSERT_EQ(sender.send(head), Status::Ok);
        }
        PdfWorkerChannel::Frame frame;
        {
            PdfWorkerChannel channel(fds[0]);
            if (c.lent) channel.readPicturesFrom(lent.get());
            EXPECT_EQ(channel.receive(frame, std::chrono::steady_clock::now() + hangGuard()), c.status);
        }
        if (c.status == Status::Ok) {
            EXPECT_EQ(frame.kind, PdfWorkerProtocol::Kind::Picture);
            ASSERT_NE(frame.picture, nullptr);
            EXPECT_EQ(frame.picture->width(), c.width);
            EXPECT_EQ(frame.picture->height(), c.height);
            EXPECT_EQ(frame.picture->data()[5], 0x7f);
            // The program's own copy: later writes of the worker do not reach it.
            drawn->data()[5] = 0;
            EXPECT_EQ(frame.picture->data()[5], 0x7f);
        }
        ::close(fds[0]);
        ::close(fds[1]);
    }
}

// A worker that sends the program descriptors (a stand-in here, with the reply to the first
// page's drawing, of /dev/null) fails that page, and every descriptor it sent is closed: one,
// two at once, two with each byte, and more than the program has room for.
TEST(PdfWorkerProtocolTest, DescriptorsAWorkerSendsAreClosedAndFailThePage)
{
    using platform::PdfDocument;
    TempFolder folder;
    const std::string path = folder / "any.pdf";
    std::ofstream(path) << "%PDF-1.4\n";
    for (const char* mode : {"pass-one", "pass-two", "pass-many", "pass-truncated"}) {
        SCOPED_TRACE(mode);
        PdfStandIn standIn(mode);
        const int before = descriptorsOpenOn("/dev/null");
        {
            auto document = PdfDocument::open(path);
            ASSERT_NE(document, nullptr);
            EXPECT_EQ(document->renderPicture(0, 200, 200), nullptr);
            // The program goes on: the next page is drawn by a fresh worker.
            EXPECT_NE(document->renderPicture(1, 200, 200), nullptr);
        }
        EXPECT_EQ(descriptorsOpenOn("/dev/null"), before);
    }
}

// The program, not dumpable as it runs, for the length of a test.
class NotDumpable {
public:
    NotDumpable() { platform::ProcessPrivacy::apply(); }
    ~NotDumpable() { ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0); }
    NotDumpable(const NotDumpable&) = delete;
    NotDumpable& operator=(const NotDumpable&) = delete;
};

bool landlockOffered() { return ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) >= 1; }

// A worker taken over by a hostile file (a stand-in confined as the worker confines itself once
// it has its file) tries to reach the program, another process, a file it has open for reading
// and the program's output. Each try is refused or ends it: its page fails once, the program
// goes on to draw the next page, and a call outside the worker's filter is named in the debug
// log.
TEST(PdfWorkerProtocolTest, AWorkerTakenOverReachesNothingBeyondItsDrawing)
{
    using platform::PdfDocument;
    using platform::PdfWorker;
    TempFolder folder;
    const std::string path = folder / "any.pdf";
    std::ofstream(path) << "%PDF-1.4\n";
    const std::string store = folder / "chat.db";
    std::ofstream(store) << "the user's messages";
    ASSERT_EQ(::chmod(store.c_str(), 0600), 0);
    const timespec stamped[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, store.c_str(), stamped, 0), 0);
    // Another process of the user's.
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        ::pause();
        ::_exit(0);
    }
    NotDumpable notDumpable;
    const bool wasLogging = platform::debugLogEnabled();
    platform::setDebugLogEnabled(true);
    struct Case {
        const char* mode;
        std::string on;   // the file or process tried
        long named;       // the call the debug log names, when it ends the worker
    };
    const Case cases[] = {
        {"try-ptrace", "", SYS_ptrace},
        {"try-vm-read", "", SYS_process_vm_readv},
        {"try-vm-write", "", SYS_process_vm_writev},
        {"try-proc-mem", "", 0},
        {"try-proc-environ", "", 0},
        {"try-kill", std::to_string(other), SYS_kill},
        {"try-fork", "", 0},
        {"try-setsid", "", SYS_setsid},
        {"try-unshare", "", SYS_unshare},
        {"try-fchmod", store, SYS_fchmod},
        {"try-fchmodat2", store, 452},
        {"try-futimens", store, SYS_utimensat},
        {"try-utimensat", store, SYS_utimensat},
        {"try-setxattr", store, SYS_fsetxattr},
        {"try-flock", store, SYS_flock},
        {"try-stdout", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        PdfStandIn standIn(c.mode, c.on);
        const int started = PdfWorker::startedCount();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        {
            auto document = PdfDocument::open(path);
            EXPECT_NE(document, nullptr);
            if (document) {
                EXPECT_EQ(document->renderPicture(0, 200, 200), nullptr);
                EXPECT_EQ(document->renderPicture(0, 200, 200), nullptr);
                EXPECT_NE(document->renderPicture(1, 200, 200), nullptr);
            }
        }
        const std::string log = testing::internal::GetCapturedStderr();
        const std::string output = testing::internal::GetCapturedStdout();
        // One worker for the document, one for the page after the failed one.
        EXPECT_EQ(PdfWorker::startedCount(), started + 2);
        if (c.named) {
            EXPECT_NE(log.find("system call " + std::to_string(c.named) + " is not the worker's"), std::string::npos)
                << log;
        }
        EXPECT_EQ(output.find("pdf-standin"), std::string::npos) << output;
    }
    platform::setDebugLogEnabled(wasLogging);
    int status = 0;
    EXPECT_EQ(::waitpid(other, &status, WNOHANG), 0);
    ::kill(other, SIGKILL);
    ::waitpid(other, &status, 0);
    struct stat after {};
    ASSERT_EQ(::stat(store.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    EXPECT_EQ(after.st_mtim.tv_sec, stamped[1].tv_sec);
    EXPECT_LT(::getxattr(store.c_str(), "user.teacher", nullptr, 0), 0);
}

// Where the kernel offers Landlock, a confined worker reads nothing of the user's own files (a
// store beside the document, here), but the document itself and what drawing needs.
TEST(PdfWorkerProtocolTest, AConfinedWorkerReadsNoneOfTheUsersFiles)
{
    if (!landlockOffered()) GTEST_SKIP() << "the kernel offers no Landlock";
    using platform::PdfDocument;
    TempFolder folder;
    const std::string path = folder / "any.pdf";
    std::ofstream(path) << "%PDF-1.4\n";
    const std::string store = folder / "chat.db";
    std::ofstream(store) << "the user's messages";
    PdfStandIn standIn("try-read", store);
    auto document = PdfDocument::open(path);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->renderPicture(0, 200, 200), nullptr);
    EXPECT_NE(document->renderPicture(1, 200, 200), nullptr);
}
