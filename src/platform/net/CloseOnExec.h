#pragma once

#include <fcntl.h>

namespace platform {

// Marks a socket that a library opened without it close-on-exec: a program the client starts
// (a browser, through the address opener) must not hold the client's connections.
inline void closeOnExec(int fd)
{
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

}  // namespace platform
