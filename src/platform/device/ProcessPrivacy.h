#pragma once

namespace platform {

// The program's memory, environment and descriptors are its own: no other process of the user
// (a PDF worker taken over by a hostile file, say) may read them through /proc, attach to it or
// take its core. A debugger that starts the program, or one with the right to trace any process
// (root's), still can.
class ProcessPrivacy {
public:
    // Marks the process not dumpable, for the rest of its life. False when the system refused.
    static bool apply();
};

}  // namespace platform
