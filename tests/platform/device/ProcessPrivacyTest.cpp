#include "platform/device/ProcessPrivacy.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Once applied, the process is not dumpable: the kernel keeps other processes of the user (a
// PDF worker among them) from its memory, environment and descriptors. Counted from inside a
// child, so that the tests' process stays as it was.
TEST(ProcessPrivacyTest, TheProgramIsNotDumpable)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool before = ::prctl(PR_GET_DUMPABLE) == 1;
        const bool applied = platform::ProcessPrivacy::apply();
        ::_exit(before && applied && ::prctl(PR_GET_DUMPABLE) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
