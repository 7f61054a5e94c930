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

std::string cannotStart(const std::string& program, const std::string& why)
{
    return "无法打开: 未能启动" + program + " (" + why + ")";
}

// It started: what went wrong lies with it, and its status says what.
std::string failed(const std::string& program, int exitStatus)
{
    return "无法打开: " + program + "运行失败 (exit status " + std::to_string(exitStatus) + ")";
}

}  // namespace

bool ProgramUrlOpener::launch(const std::string& url)
{
    std::string program = AppSettings::urlOpener();
    std::vector<char*> argv = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    // The opener gets the standard three descriptors and nothing else of ours (the classroom's
    // and the servers' connections would live on in a browser it starts).
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        reportFailure(cannotStart(program, std::strerror(error)));
        return false;
    }
    // The opener may live on (a browser started by it); nobody waits for it but this thread.
    // One that ends with a failing status (an opener with nothing to hand the address to) is
    // told on the run loop, with its status.
    std::thread([pid, program] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) == 0) return;
        RunLoop::main().post([message = failed(program, WEXITSTATUS(status))] { reportFailure(message); });
    }).detach();
    return true;
}

}  // namespace platform
