#pragma once

namespace platform {

// A page drawn or read takes several megabytes for a moment (the renderer's bitmap and alpha,
// the picture, its way between the processes). With the allocator's default thresholds these
// came fresh from the system for every page and went back as it ended, to be faulted in again
// for the next: more than drawing or reading them costs. The allocator's settings are the
// process's: set once, blocks up to 4 MB come from the heap, and up to 32 MB free at its top is
// kept for the next page.
void keepPageMemory();

}  // namespace platform
