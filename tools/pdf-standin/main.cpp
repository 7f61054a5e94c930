// A stand-in for teacher-pdf-worker that tests start in its place (PdfWorker::setProgramForTests):
// it speaks the worker's protocol on descriptor 3 without the PDF library, failing as a worker
// could. Any file opens as two white pages of 200 x 200 points, the first linking all over to
// the second, and a drawing is a white picture of the size asked, except as the mode says:
//
//   pdf-standin MODE [PATH] --memory-mb N --page-cpu-seconds N
//     plain          as above
//     held FIFO      each drawing is answered once a byte comes through the fifo FIFO (opened at
//                    the first drawing)
//     wrong-shape    a whole page comes one pixel high
//     shared         a picture's pixels come in the memory the program lent, as the worker's do
//     shared-wrong-shape  as shared, a whole page one pixel high
//     shared-too-big as shared, the picture said to be past the pixel cap
//     resize         as shared, after trying to grow the memory, to seal it against writing
//                    and to shrink it to nothing (the program's seals refuse all three)
//     twice          a picture is sent twice
//     huge-pages     the pages are 999,999,999 points a side
//     recount MARK   the first stand-in (MARK absent: it makes it) opens two pages, later ones
//                    three; drawing the first page ends the process
//     fds            page 1's one link is to an address listing the descriptors it started with
//     confined DIR   confined as the worker is once it has opened the file, page 1's one link
//                    is to an address saying how its tries went (EPERM: refused) to connect to
//                    loopback, write a file in DIR and start /bin/true, and whether it has the
//                    variable TEACHER_TEST_SECRET
//     pass-one, pass-two, pass-many, pass-truncated
//                    the reply to the first page's drawing brings descriptors (of /dev/null)
//                    with its first byte: one, two, two with each of its first 64 bytes sent
//                    one at a time, or 64 at once (more than the program has room for)
//     try-CALL [ARG] confined as the worker is once it has opened the file, the first page's
//                    drawing tries CALL on the program (its parent), on the process ARG (kill)
//                    or on the file ARG opened for reading at the start: ptrace (seize),
//                    vm-read, vm-write (process_vm_readv/writev), proc-mem, proc-environ (read
//                    /proc/<program>/...), kill (SIGTERM), fork, setsid, unshare (a user
//                    namespace), fchmod, fchmodat2, futimens, utimensat, setxattr, flock, read
//                    (opens the file ARG afresh), stdout (writes a line to descriptor 1, then
//                    ends). The page is drawn when the
//                    call did what it asked; the stand-in ends when it was refused.
//
// Started as the program's address opener instead (pdf-standin http://127.0.0.1/PATH), it
// writes the descriptors it started with to the file PATH.
#include "platform/media/pdf/PdfSharedPixels.h"
#include "platform/media/pdf/PdfWorkerChannel.h"
#include "platform/media/pdf/PdfWorkerProtocol.h"
#include "pdf-worker/PdfWorkerConfinement.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using platform::OffscreenPicture;
using platform::PdfLink;
using platform::PdfWorkerChannel;
using platform::PdfWorkerProtocol;
using Kind = PdfWorkerProtocol::Kind;

namespace {

constexpr int kChannel = 3;

std::string descriptorsOpen()
{
    std::string list;
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder) return list;
    while (dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == ::dirfd(folder)) continue;
        list += std::string(list.empty() ? "" : ",") + entry->d_name;
    }
    ::closedir(folder);
    return list;
}

uint16_t gSerial = 0;

extern "C" char** environ;

std::string outcome(int error) { return error == EPERM ? "EPERM" : error == 0 ? "done" : std::to_string(error); }

// What a confined worker's tries to reach out come to.
std::string triesOutOf(const std::string& folder)
{
    int error = 0;
    const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0) {
        error = errno;
    } else {
        sockaddr_in loopback{};
        loopback.sin_family = AF_INET;
        loopback.sin_port = htons(9);
        loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        error = ::connect(sock, reinterpret_cast<sockaddr*>(&loopback), sizeof(loopback)) == 0 ? 0 : errno;
        ::close(sock);
    }
    std::string tries = "connect=" + outcome(error);
    const int file = ::open((folder + "/written").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    tries += ",write=" + outcome(file < 0 ? errno : 0);
    if (file >= 0) ::close(file);
    char program[] = "/bin/true";
    char* arguments[] = {program, nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program, nullptr, nullptr, arguments, environ);
    if (spawned == 0) ::waitpid(pid, nullptr, 0);
    tries += ",start=" + outcome(spawned);
    tries += std::string(",env=") + (std::getenv("TEACHER_TEST_SECRET") ? "kept" : "none");
    return tries;
}

// Whether `call` (0 or -1 with errno, as the system's calls answer) did what it asked: a
// refusal fails with EPERM, EACCES or ENOSYS (an address the call could not reach means it
// was let through).
bool reached(long call)
{
    return call >= 0 || (errno != EPERM && errno != EACCES && errno != ENOSYS);
}

// Tries `call` as a worker taken over by a hostile file could: on the program, on the process
// `target` names, or on `file`, open for reading.
bool tryCall(const std::string& call, pid_t program, const std::string& target, int file)
{
    char byte = 0;
    iovec local{&byte, 1};
    iovec remote{reinterpret_cast<void*>(0x1000), 1};
    const std::string proc = "/proc/" + std::to_string(program);
    const timespec times[2] = {{0, 0}, {0, 0}};
    if (call == "ptrace") return reached(::ptrace(PTRACE_SEIZE, program, nullptr, nullptr));
    if (call == "vm-read") return reached(::process_vm_readv(program, &local, 1, &remote, 1, 0));
    if (call == "vm-write") return reached(::process_vm_writev(program, &local, 1, &remote, 1, 0));
    if (call == "proc-mem" || call == "proc-environ") {
        const int fd = ::open((proc + (call == "proc-mem" ? "/mem" : "/environ")).c_str(), O_RDONLY | O_CLOEXEC);
        return reached(fd);
    }
    if (call == "kill") return reached(::kill(std::atoi(target.c_str()), SIGTERM));
    if (call == "fork") {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        if (child > 0) ::waitpid(child, nullptr, 0);
        return reached(child);
    }
    if (call == "setsid") return reached(::setsid());
    if (call == "unshare") return reached(::unshare(CLONE_NEWUSER));
    if (call == "fchmod") return reached(::fchmod(file, 0666));
    if (call == "fchmodat2") return reached(::syscall(452, file, "", 0666, AT_EMPTY_PATH));
    if (call == "futimens") return reached(::futimens(file, times));
    if (call == "utimensat") return reached(::utimensat(AT_FDCWD, target.c_str(), times, 0));
    if (call == "setxattr") return reached(::fsetxattr(file, "user.teacher", "1", 1, 0));
    if (call == "flock") return reached(::flock(file, LOCK_EX | LOCK_NB));
    if (call == "read") {
        const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
        return reached(fd);
    }
    if (call == "stdout") (void)!::write(STDOUT_FILENO, "pdf-standin was here\n", 21);
    return false;
}

// `bytes` with `count` descriptors of /dev/null, in one message.
bool sendPassing(std::string_view bytes, int count)
{
    std::vector<int> passed;
    for (int i = 0; i < count; ++i) passed.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    std::vector<char> control(CMSG_SPACE(sizeof(int) * passed.size()));
    iovec part{const_cast<char*>(bytes.data()), bytes.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int) * passed.size());
    std::memcpy(CMSG_DATA(c), passed.data(), sizeof(int) * passed.size());
    const bool sent = ::sendmsg(kChannel, &message, MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    for (int fd : passed) ::close(fd);
    return sent;
}

// A reply whose first bytes bring descriptors, as `mode` says; the rest goes as usual.
bool sendWithDescriptors(PdfWorkerChannel& channel, std::string bytes, const std::string& mode)
{
    PdfWorkerProtocol::stamp(bytes, gSerial);
    std::string_view rest(bytes);
    if (mode == "pass-many") {
        for (int i = 0; i < 64 && !rest.empty(); ++i, rest.remove_prefix(1))
            if (!sendPassing(rest.substr(0, 1), 2)) return false;
    } else {
        if (!sendPassing(rest.substr(0, 1), mode == "pass-one" ? 1 : mode == "pass-two" ? 2 : 64)) return false;
        rest.remove_prefix(1);
    }
    return channel.send(rest) == PdfWorkerChannel::Status::Ok;
}

bool send(PdfWorkerChannel& channel, std::string bytes)
{
    PdfWorkerProtocol::stamp(bytes, gSerial);
    return channel.send(bytes) == PdfWorkerChannel::Status::Ok;
}

// The memory the program lent, once it has.
std::shared_ptr<platform::PdfSharedPixels> gPixels;

// What a worker could try on the program's memory beyond its pixels, the shrinking last: each
// is refused.
void tryToResize(int memory)
{
    (void)!::ftruncate(memory, 1 << 30);
    ::fcntl(memory, F_ADD_SEALS, F_SEAL_WRITE);
    (void)!::ftruncate(memory, 0);
}

// `picture` in the memory the program lent, as `mode` says.
bool sendShared(PdfWorkerChannel& channel, const OffscreenPicture& picture, const std::string& mode)
{
    auto drawn = platform::PdfSharedPixels::picture(gPixels, picture.width(), picture.height());
    if (!drawn) return false;
    // The pixels are left as they are (a write to memory that did shrink would fault here).
    if (mode == "resize") {
        tryToResize(gPixels->descriptor());
        return send(channel, PdfWorkerProtocol::sharedPictureReplyHead(picture));
    }
    std::memset(drawn->data(), 0xff, static_cast<size_t>(drawn->stride()) * drawn->height());
    if (mode == "shared-too-big") {
        std::string head = PdfWorkerProtocol::header(Kind::SharedPicture, PdfWorkerProtocol::kPictureSizeBytes);
        for (int32_t side : {5000, 5000}) head.append(reinterpret_cast<const char*>(&side), sizeof(side));
        return send(channel, head);
    }
    return send(channel, PdfWorkerProtocol::sharedPictureReplyHead(picture));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    const std::string mode = argv[1];
    const std::string opener = "http://127.0.0.1/";
    if (argc == 2 && mode.rfind(opener, 0) == 0) {
        const std::string list = descriptorsOpen() + "\n";
        const std::string path = mode.substr(opener.size() - 1), part = path + ".part";
        const int out = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (out < 0 || ::write(out, list.data(), list.size()) != static_cast<ssize_t>(list.size())) return 1;
        ::close(out);
        return ::rename(part.c_str(), path.c_str()) == 0 ? 0 : 1;
    }
    const std::string path = argc > 2 ? argv[2] : "";
    const std::string started = descriptorsOpen();
    double side = mode == "huge-pages" ? 999'999'999.0 : 200.0;
    int pages = 2;
    if (mode == "recount") {
        const int mark = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (mark < 0) pages = 3;
        else ::close(mark);
    }
    const bool tries = mode.rfind("try-", 0) == 0;
    // The file a worker could have open for reading (a font, say) when a hostile file takes it.
    const int file = tries ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    const pid_t program = ::getppid();
    PdfWorkerChannel channel(kChannel);
    channel.takeOnePassedDescriptor();
    for (;;) {
        PdfWorkerChannel::Frame request;
        if (channel.receive(request) != PdfWorkerChannel::Status::Ok) return 0;
        gSerial = request.serial;
        if (request.kind == Kind::Memory) {
            gPixels = platform::PdfSharedPixels::adopt(channel.takeDescriptor());
            if (!gPixels) return 2;
        } else if (request.kind == Kind::Open) {
            if ((mode == "confined" || tries) && !platform::PdfWorkerConfinement::apply("")) return 5;
            if (!send(channel, PdfWorkerProtocol::openedReply(std::vector<platform::Size>(pages, {side, side})))) return 0;
        } else if (request.kind == Kind::Links) {
            std::vector<PdfLink> links;
            if (PdfWorkerProtocol::readLinksRequest(request.payload) == 0)
                links.push_back(mode == "fds"        ? PdfLink{{0, 0, side, side}, "https://example.com/" + started, 0}
                                : mode == "confined" ? PdfLink{{0, 0, side, side}, "https://example.com/" + triesOutOf(path), 0}
                                                     : PdfLink{{0, 0, side, side}, "", 2});
            if (!send(channel, PdfWorkerProtocol::linkListReply(links))) return 0;
        } else if (request.kind == Kind::Draw) {
            auto draw = PdfWorkerProtocol::readDrawRequest(request.payload);
            if (!draw) return 2;
            if (mode == "recount" && draw->index == 0) return 3;
            if (tries && draw->index == 0 && !tryCall(mode.substr(4), program, path, file)) return 6;
            if (mode == "held") {
                static const int gate = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                char byte = 0;
                if (gate < 0 || ::read(gate, &byte, 1) != 1) return 4;
            }
            int width = draw->w, height = draw->h;
            if (width < 1 || height < 1) {
                width = static_cast<int>(std::ceil(side * draw->xres / 72));
                height = static_cast<int>(std::ceil(side * draw->yres / 72));
            }
            if (mode == "wrong-shape" || mode == "shared-wrong-shape") {
                width *= height;
                height = 1;
            }
            OffscreenPicture picture(width, height);
            std::memset(picture.data(), 0xff, static_cast<size_t>(picture.stride()) * picture.height());
            if (mode.rfind("shared", 0) == 0 || mode == "resize") {
                if (!sendShared(channel, picture, mode)) return 0;
                continue;
            }
            const std::string reply = PdfWorkerProtocol::pictureReply(picture);
            if (mode.rfind("pass-", 0) == 0 && draw->index == 0) {
                if (!sendWithDescriptors(channel, reply, mode)) return 0;
                continue;
            }
            if (!send(channel, reply) || (mode == "twice" && !send(channel, reply))) return 0;
        } else {
            if (!send(channel, PdfWorkerProtocol::failedReply())) return 0;
        }
    }
}
