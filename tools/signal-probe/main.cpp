// A program that handles SIGINT and SIGTERM as teacher-client does, for the tests of that
// handling: it launches an application on the run loop and reports on standard output when
// it is running ("running"), when its loop is held ("busy"), and when the application is told
// it terminates ("will-terminate"); its debug log (standard error) says when a signal came.
//
//   signal-probe [--busy] [--grace-ms N]
//     --busy        once running, a task that never returns holds the loop
//     --grace-ms N  the grace period after the first signal (default: the program's)
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/device/Application.h"
#include "platform/device/TerminationSignals.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

void report(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

class ProbeDelegate : public platform::ApplicationDelegate {
public:
    void willTerminate() override { report("will-terminate"); }
};

}  // namespace

int main(int argc, char** argv)
{
    bool busy = false;
    std::chrono::milliseconds grace = platform::TerminationSignals::kGracePeriod;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--busy") == 0) {
            busy = true;
        } else if (std::strcmp(argv[i], "--grace-ms") == 0 && i + 1 < argc) {
            grace = std::chrono::milliseconds(std::atoll(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: signal-probe [--busy] [--grace-ms N]\n");
            return 2;
        }
    }
    platform::setDebugLogEnabled(true);
    platform::RunLoop& loop = platform::RunLoop::main();
    loop.reset(false);
    platform::TerminationSignals signals(loop, grace);
    loop.post([] {
        platform::Application::shared().launch(std::make_shared<ProbeDelegate>());
        report("running");
    });
    if (busy) {
        loop.post([] {
            report("busy");
            for (;;) ::pause();
        });
    }
    loop.run();
    platform::Application::shared().terminate();
    return 0;
}
