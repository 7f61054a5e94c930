#pragma once

#include <string>

namespace platform {

// What the PDF worker may still do once it has opened its file: read its fonts and their
// configuration, draw, and answer on the descriptors it has. It gives up its capabilities, then
// (where the kernel offers Landlock) may read only the libraries, fonts and font settings
// drawing needs and the document, then a seccomp filter lets through only the system calls
// drawing makes: threads but no processes, signals to itself only, reading opens only. A call
// the libraries may try and do without (a socket, a program, a file written, a font cache
// saved) fails with an error; any other call ends the worker with kRefusedCallStatus, after
// naming the call on its standard error (the client's debug log, when that is on). So a fault in
// the PDF library that runs code of a hostile file's making reaches neither the network, nor the
// user's files, nor other processes. It lasts for the rest of the process.
class PdfWorkerConfinement {
public:
    // How the worker ends when it makes a call the filter does not let through.
    static constexpr int kRefusedCallStatus = 159;

    // False when the system would not take the filter. `document`: the file the worker draws,
    // which it may go on reading (the link reader opens it again).
    static bool apply(const std::string& document);
};

}  // namespace platform
