#pragma once

#include <chrono>

namespace platform {

// The program's end for the workers: the serial queues and the background queue drop what
// waits and refuse what comes, and the tasks under way in all of them are waited for within one
// bound in all. False when some still runs: the process must then end without tearing down what
// such a task may still use (a library's state, our statics). On the main thread, once the run
// loop has ended.
class WorkerStop {
public:
    static bool stopAll(std::chrono::milliseconds bound);
};

}  // namespace platform
