#include "pdf-worker/PdfWorkerConfinement.h"

#include <seccomp.h>

#include <cerrno>
#include <fcntl.h>
#include <initializer_list>

namespace platform {

namespace {

// Refuses the call whenever the flags in argument `index` ask to write or create.
bool refuseWritingOpens(scmp_filter_ctx filter, int call, unsigned index)
{
    const int refused = SCMP_ACT_ERRNO(EPERM);
    return seccomp_rule_add(filter, refused, call, 1, SCMP_CMP(index, SCMP_CMP_MASKED_EQ, O_ACCMODE, O_WRONLY)) == 0 &&
           seccomp_rule_add(filter, refused, call, 1, SCMP_CMP(index, SCMP_CMP_MASKED_EQ, O_ACCMODE, O_RDWR)) == 0 &&
           seccomp_rule_add(filter, refused, call, 1, SCMP_CMP(index, SCMP_CMP_MASKED_EQ, O_CREAT, O_CREAT)) == 0 &&
           seccomp_rule_add(filter, refused, call, 1, SCMP_CMP(index, SCMP_CMP_MASKED_EQ, O_TRUNC, O_TRUNC)) == 0 &&
           seccomp_rule_add(filter, refused, call, 1, SCMP_CMP(index, SCMP_CMP_MASKED_EQ, O_TMPFILE, O_TMPFILE)) == 0;
}

}  // namespace

bool PdfWorkerConfinement::apply()
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (!filter) return false;
    const int refused = SCMP_ACT_ERRNO(EPERM);
    bool ok = true;
    for (int call : {SCMP_SYS(socket), SCMP_SYS(connect), SCMP_SYS(bind), SCMP_SYS(listen), SCMP_SYS(accept),
                     SCMP_SYS(accept4), SCMP_SYS(execve), SCMP_SYS(execveat), SCMP_SYS(creat), SCMP_SYS(truncate),
                     SCMP_SYS(unlink), SCMP_SYS(unlinkat), SCMP_SYS(rename), SCMP_SYS(renameat), SCMP_SYS(renameat2),
                     SCMP_SYS(mkdir), SCMP_SYS(mkdirat), SCMP_SYS(rmdir), SCMP_SYS(link), SCMP_SYS(linkat),
                     SCMP_SYS(symlink), SCMP_SYS(symlinkat), SCMP_SYS(mknod), SCMP_SYS(mknodat), SCMP_SYS(chmod),
                     SCMP_SYS(fchmodat), SCMP_SYS(chown), SCMP_SYS(lchown), SCMP_SYS(fchownat),
                     SCMP_SYS(io_uring_setup), SCMP_SYS(open_by_handle_at)})
        ok = ok && seccomp_rule_add(filter, refused, call, 0) == 0;
    ok = ok && refuseWritingOpens(filter, SCMP_SYS(open), 1) && refuseWritingOpens(filter, SCMP_SYS(openat), 2);
    // openat2 takes its flags in a structure the filter cannot read: all of it is refused, and
    // the C library falls back to openat.
    ok = ok && seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(openat2), 0) == 0;
    ok = ok && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return ok;
}

}  // namespace platform
