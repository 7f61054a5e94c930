// The PDF worker: the one process that runs the PDF library. teacher-client starts it beside
// itself for each document it opens (and again after a page that failed), under the limits it
// passes, and speaks to it over the socket on descriptor 3 (PdfWorkerProtocol).
//
//   teacher-pdf-worker --memory-mb N --page-cpu-seconds N
#include "platform/media/pdf/PdfWorkerServer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kChannel = 3;

int usage()
{
    std::fprintf(stderr, "usage: teacher-pdf-worker --memory-mb N --page-cpu-seconds N (started by teacher-client)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    long long memoryMegabytes = 0;
    int pageCpuSeconds = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--memory-mb") == 0) memoryMegabytes = std::atoll(argv[i + 1]);
        else if (std::strcmp(argv[i], "--page-cpu-seconds") == 0) pageCpuSeconds = std::atoi(argv[i + 1]);
        else return usage();
    }
    int type = 0;
    socklen_t length = sizeof(type);
    if (memoryMegabytes < 1 || pageCpuSeconds < 1 || argc != 5 ||
        ::getsockopt(kChannel, SOL_SOCKET, SO_TYPE, &type, &length) != 0)
        return usage();
    // Nothing the program had open comes with it but the socket.
    ::closefrom(kChannel + 1);
    platform::PdfWorkerServer::limitProcess(memoryMegabytes << 20);
    platform::PdfWorkerServer server;
    return server.serve(kChannel, pageCpuSeconds);
}
