#pragma once

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

// The test process's IPv4 sockets whose local (or, with `peer`, remote) port is `port`.
inline std::vector<int> socketsOnPort(uint16_t port, bool peer)
{
    std::vector<int> found;
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder) return found;
    while (dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.') continue;
        const int fd = std::atoi(entry->d_name);
        struct stat info {};
        if (fd == ::dirfd(folder) || ::fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) continue;
        sockaddr_in address{};
        socklen_t length = sizeof address;
        const int got = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                             : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        if (got == 0 && address.sin_family == AF_INET && ntohs(address.sin_port) == port) found.push_back(fd);
    }
    ::closedir(folder);
    return found;
}

inline bool closesOnExec(int fd) { return (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }
