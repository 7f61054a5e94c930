#include "platform/base/ProgramUrlOpener.h"

#include "platform/base/AppSettings.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace platform {

bool ProgramUrlOpener::launch(const std::string& url)
{
    std::string program = AppSettings::urlOpener();
    std::vector<char*> argv = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        reportFailure("无法打开: 未能启动" + program + " (" + std::strerror(error) + ")");
        return false;
    }
    // The opener may live on (a browser started by it); nobody waits for it but this thread.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace platform
