#include "platform/media/pdf/PdfWorker.h"

#include "platform/base/Log.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <mutex>
#include <set>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

std::mutex gLimitsMutex;
PdfWorker::Limits gLimits;

// Never destroyed: a document still drawing as the process ends ends its worker after the
// statics have gone.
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

std::vector<char*> pointersTo(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

PdfWorker::Limits PdfWorker::limits()
{
    std::lock_guard<std::mutex> lock(gLimitsMutex);
    return gLimits;
}

void PdfWorker::setLimits(const Limits& limits)
{
    std::lock_guard<std::mutex> lock(gLimitsMutex);
    gLimits = limits;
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
    const Limits limits = PdfWorker::limits();
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return nullptr;
    // A page's pixels (a few megabytes) pass in a few fills of the socket rather than dozens,
    // each a switch between the processes (the system caps the size asked for).
    const int buffer = 4 << 20;
    ::setsockopt(fds[0], SOL_SOCKET, SO_RCVBUF, &buffer, sizeof(buffer));
    ::setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof(buffer));
    std::vector<std::string> arguments = {programPath(), "--memory-mb", std::to_string(limits.memoryMegabytes),
                                          "--page-cpu-seconds", std::to_string(limits.pageCpuSeconds)};
    std::vector<char*> argv = pointersTo(arguments);
    // The worker's end of the socket is its descriptor 3; nothing else of the program's is
    // passed on (every descriptor of ours is close-on-exec, and the worker closes the rest).
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    // The library's complaints about a hostile file (thousands of lines) are the debug log's.
    if (!debugLogEnabled()) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (error != 0) {
        debugLog("pdf: cannot start %s: %s\n", argv[0], std::strerror(error));
        ::close(fds[0]);
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(runningMutex());
        running().insert(pid);
    }
    return std::unique_ptr<PdfWorker>(new PdfWorker(pid, fds[0], cancelFd));
}

PdfWorker::PdfWorker(int pid, int fd, int cancelFd) : pid_(pid), fd_(fd), cancelFd_(cancelFd) {}

PdfWorker::~PdfWorker() { end(); }

std::optional<PdfWorkerChannel::Frame> PdfWorker::ask(std::string_view request)
{
    if (spent_) return std::nullopt;
    const auto wall = std::chrono::duration<double>(limits().pageWallSeconds);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(wall);
    PdfWorkerChannel channel(fd_, cancelFd_);
    PdfWorkerChannel::Frame reply;
    PdfWorkerChannel::Status status = channel.send(request, deadline);
    if (status == PdfWorkerChannel::Status::Ok) status = channel.receive(reply, deadline);
    // Requests come only from here: a reply of a request's kind is out of the protocol too.
    if (status == PdfWorkerChannel::Status::Ok && static_cast<int>(reply.kind) > 100) return reply;
    static const char* const kWhy[] = {"answered out of turn", "ended", "ran out of time", "was stopped",
                                       "answered outside the protocol"};
    debugLog("pdf: the worker %s\n", kWhy[static_cast<int>(status)]);
    end();
    return std::nullopt;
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
        std::lock_guard<std::mutex> lock(runningMutex());
        running().erase(pid_);
        pid_ = -1;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::vector<int> PdfWorker::runningPids()
{
    std::lock_guard<std::mutex> lock(runningMutex());
    return {running().begin(), running().end()};
}

}  // namespace platform
