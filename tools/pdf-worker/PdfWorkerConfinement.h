#pragma once

namespace platform {

// What the PDF worker may still do once it has opened its file: read files, draw, and answer on
// the descriptors it has. A seccomp filter refuses (with EPERM) opening any socket, starting a
// program, and creating, writing, renaming or removing files, so that a fault in the PDF library
// that runs code of a hostile file's making cannot reach the network, the user's files or other
// programs. It lasts for the rest of the process.
class PdfWorkerConfinement {
public:
    // False when the system would not take the filter.
    static bool apply();
};

}  // namespace platform
