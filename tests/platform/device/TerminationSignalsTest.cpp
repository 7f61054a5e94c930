// SIGINT and SIGTERM end a program that handles them with TerminationSignals, through its
// loop when the loop is free and by the signal itself when the loop is held.
#include "support/ChildProcess.h"

#include "BuildPaths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/wait.h>

namespace {

struct Case {
    const char* name;
    bool busy;
    const char* graceMs;         // empty: the program's own grace period
    std::vector<int> signals;    // each sent once the one before it has been taken
    bool endsThroughTheLoop;     // else killed by the last signal
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class TerminationSignalsTest : public ::testing::TestWithParam<Case> {};

// A free loop stops and the application is told it terminates. A held loop ends killed by
// the signal once the grace period is over, or at once by a second signal: with a grace period
// of an hour only the second signal can end it.
const Case kCases[] = {
    {"FreeLoopStopsOnSigterm", false, "", {SIGTERM}, true},
    {"FreeLoopStopsOnSigint", false, "", {SIGINT}, true},
    {"HeldLoopEndsKilledAfterTheGracePeriod", true, "", {SIGTERM}, false},
    {"HeldLoopEndsAtASecondSigterm", true, "3600000", {SIGTERM, SIGTERM}, false},
    {"HeldLoopEndsAtASigintAfterASigterm", true, "3600000", {SIGTERM, SIGINT}, false},
};

TEST_P(TerminationSignalsTest, EndsTheProgram)
{
    const Case& c = GetParam();
    std::vector<std::string> argv{SIGNAL_PROBE_PATH};
    if (c.busy) argv.push_back("--busy");
    if (*c.graceMs) argv.insert(argv.end(), {"--grace-ms", c.graceMs});
    ChildProcess probe(argv);
    ASSERT_TRUE(probe.started());
    ASSERT_TRUE(probe.waitForLine(c.busy ? "busy" : "running")) << probe.output();

    for (size_t i = 0; i < c.signals.size(); ++i) {
        probe.signal(c.signals[i]);
        // Two of the same signal pending at once would be taken as one.
        if (i + 1 < c.signals.size()) {
            ASSERT_TRUE(probe.waitForLine("stopping the run loop")) << probe.output();
        }
    }
    const std::optional<int> status = probe.waitForEnd();
    ASSERT_TRUE(status.has_value()) << "still running: " << probe.output();
    const bool toldToTerminate = probe.output().find("will-terminate") != std::string::npos;
    if (c.endsThroughTheLoop) {
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
        EXPECT_TRUE(toldToTerminate) << probe.output();
    } else {
        ASSERT_TRUE(WIFSIGNALED(*status)) << *status << "\n" << probe.output();
        EXPECT_EQ(WTERMSIG(*status), c.signals.back());
        EXPECT_FALSE(toldToTerminate);
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
