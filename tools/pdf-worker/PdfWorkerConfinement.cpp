#include "pdf-worker/PdfWorkerConfinement.h"

#include "platform/base/Log.h"

#include <seccomp.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/landlock.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

// Under the sanitizers the worker runs their checks too.
#if defined(__SANITIZE_ADDRESS__)
#define PDF_WORKER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PDF_WORKER_SANITIZED 1
#endif
#endif

namespace platform {

namespace {

// What the kernel's Landlock takes, by its version (the system's headers may know fewer).
struct LandlockRules {
    uint64_t handledAccessFs;
    uint64_t handledAccessNet;
    uint64_t scoped;
};
constexpr uint64_t kReadFile = 1ULL << 2, kReadDir = 1ULL << 3, kExecute = 1ULL << 0;
constexpr uint64_t kFileAccessByVersion[] = {0, (1ULL << 13) - 1, (1ULL << 14) - 1, (1ULL << 15) - 1, (1ULL << 15) - 1,
                                             (1ULL << 16) - 1};
constexpr uint64_t kAllNetAccess = 3, kAllScopes = 3;

// The calls the worker makes while drawing (its PDF library, fonts, pictures and the link
// reader loaded on first use), found by tracing it over every test file and hostile file.
constexpr int kDrawingCalls[] = {
    SCMP_SYS(read), SCMP_SYS(readv), SCMP_SYS(pread64), SCMP_SYS(preadv), SCMP_SYS(write), SCMP_SYS(writev),
    SCMP_SYS(lseek), SCMP_SYS(close), SCMP_SYS(fstat), SCMP_SYS(newfstatat), SCMP_SYS(statx), SCMP_SYS(stat),
    SCMP_SYS(lstat), SCMP_SYS(access), SCMP_SYS(faccessat), SCMP_SYS(faccessat2), SCMP_SYS(readlink),
    SCMP_SYS(readlinkat), SCMP_SYS(getdents64), SCMP_SYS(fadvise64), SCMP_SYS(statfs), SCMP_SYS(fstatfs), SCMP_SYS(getcwd),
    SCMP_SYS(dup), SCMP_SYS(poll), SCMP_SYS(ppoll), SCMP_SYS(sendto), SCMP_SYS(sendmsg), SCMP_SYS(recvfrom),
    SCMP_SYS(recvmsg), SCMP_SYS(mmap), SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(mprotect), SCMP_SYS(madvise),
    SCMP_SYS(brk), SCMP_SYS(futex), SCMP_SYS(getrusage), SCMP_SYS(getrlimit), SCMP_SYS(setrlimit), SCMP_SYS(getpid),
    SCMP_SYS(gettid), SCMP_SYS(getuid), SCMP_SYS(geteuid), SCMP_SYS(getgid), SCMP_SYS(getegid), SCMP_SYS(uname),
    SCMP_SYS(clock_gettime), SCMP_SYS(clock_getres), SCMP_SYS(gettimeofday), SCMP_SYS(time), SCMP_SYS(nanosleep),
    SCMP_SYS(clock_nanosleep), SCMP_SYS(sched_yield), SCMP_SYS(sched_getaffinity), SCMP_SYS(getrandom),
    SCMP_SYS(rt_sigreturn), SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigaction), SCMP_SYS(sigaltstack),
    SCMP_SYS(set_robust_list), SCMP_SYS(rseq), SCMP_SYS(exit), SCMP_SYS(exit_group)};

// Calls the libraries may try and do without (a font cache they would save, a program or a
// connection): they fail as they would for a user without the right.
constexpr int kCallsRefused[] = {
    SCMP_SYS(socket), SCMP_SYS(socketpair), SCMP_SYS(connect), SCMP_SYS(bind), SCMP_SYS(listen), SCMP_SYS(accept),
    SCMP_SYS(accept4), SCMP_SYS(execve), SCMP_SYS(execveat), SCMP_SYS(creat), SCMP_SYS(truncate),
    SCMP_SYS(ftruncate), SCMP_SYS(unlink), SCMP_SYS(unlinkat), SCMP_SYS(rename), SCMP_SYS(renameat),
    SCMP_SYS(renameat2), SCMP_SYS(mkdir), SCMP_SYS(mkdirat), SCMP_SYS(rmdir), SCMP_SYS(link), SCMP_SYS(linkat),
    SCMP_SYS(symlink), SCMP_SYS(symlinkat), SCMP_SYS(mknod), SCMP_SYS(mknodat)};

// Ends the worker at a call outside the filter, naming it (the handler may call only what the
// filter lets through, and nothing that could be halfway through in the code it interrupted).
void onRefusedCall(int, siginfo_t* info, void*)
{
    char line[96] = "teacher-pdf-worker: system call ";
    size_t at = sizeof("teacher-pdf-worker: system call ") - 1;
    char digits[16];
    size_t count = 0;
    unsigned number = static_cast<unsigned>(info->si_syscall);
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number && count < sizeof(digits));
    while (count) line[at++] = digits[--count];
    for (const char* rest = " is not the worker's\n"; *rest;) line[at++] = *rest++;
    (void)!::write(STDERR_FILENO, line, at);
    ::_exit(PdfWorkerConfinement::kRefusedCallStatus);
}

bool dropCapabilities()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    return ::syscall(SYS_capset, &header, none) == 0;
}

std::string environmentOr(const char* name, const std::string& otherwise)
{
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : otherwise;
}

// The folders (and files) drawing reads: libraries loaded late, fonts and their settings, and
// their caches.
std::vector<std::string> drawingReads()
{
    const std::string home = environmentOr("HOME", "/nonexistent");
    std::vector<std::string> paths = {"/usr",
                                      "/etc/fonts",
                                      "/etc/ld.so.cache",
                                      "/etc/localtime",
                                      "/proc/filesystems",
                                      "/var/cache/fontconfig",
                                      environmentOr("XDG_CACHE_HOME", home + "/.cache") + "/fontconfig",
                                      environmentOr("XDG_CONFIG_HOME", home + "/.config") + "/fontconfig",
                                      environmentOr("XDG_DATA_HOME", home + "/.local/share") + "/fonts",
                                      home + "/.fonts",
                                      home + "/.fonts.conf"};
    for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH"})
        if (const char* value = std::getenv(name); value && *value == '/') paths.emplace_back(value);
    return paths;
}

bool allowRead(int ruleset, const std::string& path, uint64_t handled)
{
    const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) return true;  // not on this system
    struct stat status {};
    const bool folder = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
    landlock_path_beneath_attr rule{};
    rule.allowed_access = (folder ? kReadFile | kReadDir | kExecute : kReadFile | kExecute) & handled;
    rule.parent_fd = fd;
    const bool added = ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) == 0;
    ::close(fd);
    return added;
}

// Where the kernel offers Landlock, the files the worker may read from here on are the ones
// drawing needs and the document; it may write none, reach no socket by name or number and
// signal no process outside its own.
bool restrictFiles(const std::string& document)
{
    const long version = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (version < 1) {
        debugLog("pdf: the kernel offers no Landlock: the worker's files are bounded by its system call filter alone\n");
        return true;
    }
    const long known = static_cast<long>(std::size(kFileAccessByVersion)) - 1;
    LandlockRules rules{kFileAccessByVersion[version < known ? version : known], version >= 4 ? kAllNetAccess : 0,
                        version >= 6 ? kAllScopes : 0};
    const size_t size = version >= 6 ? sizeof(rules) : version >= 4 ? 2 * sizeof(uint64_t) : sizeof(uint64_t);
    const int ruleset = static_cast<int>(::syscall(SYS_landlock_create_ruleset, &rules, size, 0));
    if (ruleset < 0) return false;
    bool ok = true;
    for (const std::string& path : drawingReads()) ok = ok && allowRead(ruleset, path, rules.handledAccessFs);
    if (!document.empty()) ok = ok && allowRead(ruleset, document, rules.handledAccessFs);
    ok = ok && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    ::close(ruleset);
    return ok;
}

bool add(scmp_filter_ctx filter, uint32_t action, int call, std::initializer_list<scmp_arg_cmp> arguments = {})
{
    return seccomp_rule_add_array(filter, action, call, static_cast<unsigned>(arguments.size()),
                                  arguments.size() ? arguments.begin() : nullptr) == 0;
}

// Opens for reading only; any other fails with EPERM. `index`: the flags' argument.
bool readingOpens(scmp_filter_ctx filter, int call, unsigned index)
{
    const unsigned long writing = O_ACCMODE | O_CREAT | O_TRUNC;
    return add(filter, SCMP_ACT_ALLOW, call, {SCMP_CMP(index, SCMP_CMP_MASKED_EQ, writing, O_RDONLY)}) &&
           add(filter, SCMP_ACT_ERRNO(EPERM), call, {SCMP_CMP(index, SCMP_CMP_MASKED_EQ, O_ACCMODE, O_WRONLY)}) &&
           add(filter, SCMP_ACT_ERRNO(EPERM), call, {SCMP_CMP(index, SCMP_CMP_MASKED_EQ, O_ACCMODE, O_RDWR)}) &&
           add(filter, SCMP_ACT_ERRNO(EPERM), call, {SCMP_CMP(index, SCMP_CMP_MASKED_EQ, O_CREAT, O_CREAT)}) &&
           add(filter, SCMP_ACT_ERRNO(EPERM), call, {SCMP_CMP(index, SCMP_CMP_MASKED_EQ, O_TRUNC, O_TRUNC)});
}

bool loadFilter()
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_TRAP);
    if (!filter) return false;
    bool ok = seccomp_attr_set(filter, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS) == 0;
    for (int call : kDrawingCalls) ok = ok && add(filter, SCMP_ACT_ALLOW, call);
    for (int call : kCallsRefused) ok = ok && add(filter, SCMP_ACT_ERRNO(EPERM), call);
    ok = ok && readingOpens(filter, SCMP_SYS(open), 1) && readingOpens(filter, SCMP_SYS(openat), 2);
    // openat2 and clone3 take their flags in a structure the filter cannot read: they answer
    // that they do not exist, and the C library falls back to openat and clone.
    ok = ok && add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(openat2)) && add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3));
    // Threads, but no process of its own (a program started, a child that outlives the client).
    ok = ok && add(filter, SCMP_ACT_ALLOW, SCMP_SYS(clone), {SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD)}) &&
         add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(clone), {SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0)}) &&
         add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(fork)) && add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(vfork));
    // Signals to itself only (an abort, the CPU limit's).
    const auto self = static_cast<scmp_datum_t>(::getpid());
    for (int call : {SCMP_SYS(kill), SCMP_SYS(tgkill), SCMP_SYS(rt_sigqueueinfo), SCMP_SYS(rt_tgsigqueueinfo)})
        ok = ok && add(filter, SCMP_ACT_ALLOW, call, {SCMP_CMP(0, SCMP_CMP_EQ, self, 0)});
    // Its own limits only (the CPU time of each request).
    ok = ok && add(filter, SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), {SCMP_CMP(0, SCMP_CMP_EQ, 0, 0)});
    // Descriptor flags, never a lock, a seal or a lease.
    for (int command : {F_GETFD, F_SETFD, F_GETFL, F_SETFL, F_DUPFD_CLOEXEC, F_GET_SEALS})
        ok = ok && add(filter, SCMP_ACT_ALLOW, SCMP_SYS(fcntl), {SCMP_CMP(1, SCMP_CMP_EQ, static_cast<scmp_datum_t>(command), 0)});
    // The C library asks whether an output is a terminal.
    ok = ok && add(filter, SCMP_ACT_ALLOW, SCMP_SYS(ioctl), {SCMP_CMP(1, SCMP_CMP_EQ, TCGETS, 0)});
#ifdef PDF_WORKER_SANITIZED
    // The sanitizers see whether memory can be read by writing it into a pipe of their own.
    ok = ok && add(filter, SCMP_ACT_ALLOW, SCMP_SYS(pipe)) && add(filter, SCMP_ACT_ALLOW, SCMP_SYS(pipe2));
#endif
    ok = ok && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return ok;
}

}  // namespace

bool PdfWorkerConfinement::apply(const std::string& document)
{
    struct sigaction onTrap {};
    onTrap.sa_sigaction = onRefusedCall;
    onTrap.sa_flags = SA_SIGINFO;
    sigemptyset(&onTrap.sa_mask);
    return dropCapabilities() && restrictFiles(document) && ::sigaction(SIGSYS, &onTrap, nullptr) == 0 && loadFilter();
}

}  // namespace platform
