#include "platform/base/ProgramUrlOpener.h"

#include "platform/base/AppSettings.h"
#include "platform/base/RunLoop.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace platform {

namespace {

std::string cannotOpen(const std::string& program, const std::string& why)
{
    return "无法打开: 未能启动" + program + " (" + why + ")";
}

}  // namespace

bool ProgramUrlOpener::launch(const std::string& url)
{
    std::string program = AppSettings::urlOpener();
    std::vector<char*> argv = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        reportFailure(cannotOpen(program, std::strerror(error)));
        return false;
    }
    // The opener may live on (a browser started by it); nobody waits for it but this thread.
    // One that ends with a failing status (an opener with nothing to hand the address to) is
    // told as one that could not start, on the run loop.
    std::thread([pid, program] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) == 0) return;
        std::string why = "exit status " + std::to_string(WEXITSTATUS(status));
        RunLoop::main().post([message = cannotOpen(program, why)] { reportFailure(message); });
    }).detach();
    return true;
}

}  // namespace platform
