#include "platform/media/pdf/PdfWorker.h"

#include "platform/base/Log.h"
#include "platform/media/pdf/PdfDocument.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// Never destroyed, as what follows: a document still drawing as the process ends asks for its
// limits and ends its worker after the statics have gone.
struct Settings {
    std::mutex mutex;
    PdfWorker::Limits limits;
    std::vector<std::string> program;   // the tests' stand-in, when not empty
    int started = 0;
    int outOfTime = 0;
};

Settings& settings()
{
    static auto* held = new Settings;
    return *held;
}

std::mutex& runningMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::set<int>& running()
{
    static auto* pids = new std::set<int>;
    return *pids;
}

// The most of the worker's messages kept between two looks (a pipe's room, where the system
// allows it).
constexpr int kMessagesRoom = 1 << 20;

std::vector<char*> pointersTo(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The worker's environment: none of the client's but what the PDF library's fonts and the
// debug log (and, in a sanitized build, the sanitizers) read.
std::vector<std::string> workerEnvironment()
{
    static const char* const kKept[] = {"HOME", "LANG", "LC_ALL", "LC_CTYPE", "PATH", "TMPDIR", "XDG_CACHE_HOME",
                                        "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_DATA_HOME", "FONTCONFIG_FILE",
                                        "FONTCONFIG_PATH", "TEACHER_LOG", "ASAN_OPTIONS", "UBSAN_OPTIONS",
                                        "LSAN_OPTIONS", "TSAN_OPTIONS"};
    std::vector<std::string> environment;
    for (const char* name : kKept)
        if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
    return environment;
}

// Memory for the worker's pictures, lent to it on `fd` once: its pages are drawn into it and
// copied out one after another, with no fresh memory (nor its faults) a page. Without it (none
// could be made or sent) they come through the socket.
std::unique_ptr<PdfSharedPixels> lendPixels(int fd)
{
    auto pixels = PdfSharedPixels::create(static_cast<size_t>(PdfDocument::kMaxPagePixels) * 4);
    if (!pixels) return nullptr;
    PdfWorkerChannel channel(fd);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    if (channel.sendWithDescriptor(PdfWorkerProtocol::memoryRequest(), pixels->descriptor(), deadline) !=
        PdfWorkerChannel::Status::Ok)
        return nullptr;
    return pixels;
}

}  // namespace

PdfWorker::Limits PdfWorker::limits()
{
    std::lock_guard<std::mutex> lock(settings().mutex);
    return settings().limits;
}

void PdfWorker::setLimits(const Limits& limits)
{
    std::lock_guard<std::mutex> lock(settings().mutex);
    settings().limits = limits;
}

void PdfWorker::setProgramForTests(std::vector<std::string> command)
{
    std::lock_guard<std::mutex> lock(settings().mutex);
    settings().program = std::move(command);
}

int PdfWorker::startedCount()
{
    std::lock_guard<std::mutex> lock(settings().mutex);
    return settings().started;
}

int PdfWorker::outOfTimeCount()
{
    std::lock_guard<std::mutex> lock(settings().mutex);
    return settings().outOfTime;
}

std::string PdfWorker::programPath()
{
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0) return "teacher-pdf-worker";
    std::string path(self, static_cast<size_t>(length));
    return path.substr(0, path.rfind('/') + 1) + "teacher-pdf-worker";
}

std::unique_ptr<PdfWorker> PdfWorker::start(int cancelFd)
{
    Limits limits;
    std::vector<std::string> arguments;
    {
        std::lock_guard<std::mutex> lock(settings().mutex);
        limits = settings().limits;
        arguments = settings().program;
    }
    if (arguments.empty()) arguments.push_back(programPath());
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return nullptr;
    // A page's links (up to a megabyte; its pixels come in shared memory) pass in one fill of
    // the socket rather than dozens, each a switch between the processes (the system caps the
    // size asked for).
    const int buffer = 4 << 20;
    ::setsockopt(fds[0], SOL_SOCKET, SO_RCVBUF, &buffer, sizeof(buffer));
    ::setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof(buffer));
    for (const std::string& argument : {std::string("--memory-mb"), std::to_string(limits.memoryMegabytes),
                                        std::string("--page-cpu-seconds"), std::to_string(limits.pageCpuSeconds)})
        arguments.push_back(argument);
    std::vector<char*> argv = pointersTo(arguments);
    // The worker's end of the socket is its descriptor 3, its standard descriptors lead
    // nowhere, and nothing else of the program's is passed on, close-on-exec or not.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // What the worker says (the library's complaints about a hostile file, thousands of lines)
    // is the debug log's, through the program, when that is on: a pipe the worker never waits
    // on (what does not fit is lost).
    int messages[2] = {-1, -1};
    if (debugLogEnabled() && ::pipe2(messages, O_CLOEXEC | O_NONBLOCK) == 0) {
        ::fcntl(messages[1], F_SETPIPE_SZ, kMessagesRoom);
        posix_spawn_file_actions_adddup2(&actions, messages[1], 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    pid_t pid = 0;
    std::vector<std::string> environment = workerEnvironment();
    std::vector<char*> envp = pointersTo(environment);
    const int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (messages[1] >= 0) ::close(messages[1]);
    if (error != 0) {
        debugLog("pdf: cannot start %s: %s\n", argv[0], std::strerror(error));
        ::close(fds[0]);
        if (messages[0] >= 0) ::close(messages[0]);
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(runningMutex());
        running().insert(pid);
    }
    {
        std::lock_guard<std::mutex> lock(settings().mutex);
        ++settings().started;
    }
    return std::unique_ptr<PdfWorker>(new PdfWorker(pid, fds[0], cancelFd, messages[0], lendPixels(fds[0])));
}

PdfWorker::PdfWorker(int pid, int fd, int cancelFd, int messagesFd, std::unique_ptr<PdfSharedPixels> pixels)
    : pid_(pid), fd_(fd), cancelFd_(cancelFd), messagesFd_(messagesFd), pixels_(std::move(pixels))
{
}

void PdfWorker::passOnMessages()
{
    if (messagesFd_ < 0) return;
    std::string said;
    char part[4096];
    ssize_t got = 0;
    while (said.size() < static_cast<size_t>(kMessagesRoom) && (got = ::read(messagesFd_, part, sizeof(part))) > 0)
        said.append(part, static_cast<size_t>(got));
    for (size_t at = 0; at < said.size();) {
        const size_t end = std::min(said.find('\n', at), said.size());
        if (end > at) debugLog("pdf: the worker says: %.*s", static_cast<int>(end - at), said.data() + at);
        at = end + 1;
    }
}

PdfWorker::~PdfWorker() { end(); }

std::optional<PdfWorkerChannel::Frame> PdfWorker::ask(std::string request, PdfWorkerProtocol::Kind expected)
{
    if (spent_) return std::nullopt;
    const auto wall = std::chrono::duration<double>(limits().pageWallSeconds);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(wall);
    PdfWorkerChannel channel(fd_, cancelFd_);
    channel.readPicturesFrom(pixels_.get());
    PdfWorkerChannel::Frame reply;
    PdfWorkerProtocol::stamp(request, ++serial_);
    PdfWorkerChannel::Status status = channel.send(request, deadline);
    if (status == PdfWorkerChannel::Status::Ok) status = channel.receive(reply, deadline);
    passOnMessages();
    // A reply to an earlier request (sent twice), or of a kind not asked, is out of the protocol
    // too, and the worker's later replies could not be trusted to answer theirs.
    if (status == PdfWorkerChannel::Status::Ok && reply.serial == serial_ &&
        (reply.kind == expected || reply.kind == PdfWorkerProtocol::Kind::Failed))
        return reply;
    static const char* const kWhy[] = {"answered out of turn", "ended", "ran out of time", "was stopped",
                                       "answered outside the protocol"};
    debugLog("pdf: the worker %s\n", kWhy[static_cast<int>(status)]);
    if (status == PdfWorkerChannel::Status::TimedOut) {
        std::lock_guard<std::mutex> lock(settings().mutex);
        ++settings().outOfTime;
    }
    end();
    return std::nullopt;
}

void PdfWorker::refuse()
{
    debugLog("pdf: the worker answered other than asked\n");
    end();
}

void PdfWorker::end()
{
    if (spent_ && pid_ <= 0) return;
    spent_ = true;
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL)
            debugLog("pdf: the worker ended by signal %d\n", WTERMSIG(status));
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            debugLog("pdf: the worker ended with status %d\n", WEXITSTATUS(status));
        std::lock_guard<std::mutex> lock(runningMutex());
        running().erase(pid_);
        pid_ = -1;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    passOnMessages();
    if (messagesFd_ >= 0) ::close(messagesFd_);
    messagesFd_ = -1;
}

std::vector<int> PdfWorker::runningPids()
{
    std::lock_guard<std::mutex> lock(runningMutex());
    return {running().begin(), running().end()};
}

}  // namespace platform
