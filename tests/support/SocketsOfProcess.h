#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The inodes of the IPv4 TCP and UDP sockets whose local (or, with `peer`, remote) port is `port`,
// as the kernel's tables list them.
inline std::set<std::string> socketInodesOnPort(uint16_t port, bool peer)
{
    std::set<std::string> inodes;
    for (const char* table : {"/proc/self/net/tcp", "/proc/self/net/udp"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // the heading
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            const std::string& address = peer ? remote : local;
            const size_t colon = address.find(':');
            if (colon == std::string::npos) continue;
            if (std::strtoul(address.c_str() + colon + 1, nullptr, 16) == port) inodes.insert(inode);
        }
    }
    return inodes;
}

// The test process's IPv4 sockets whose local (or, with `peer`, remote) port is `port`. Found by
// the names of the process's descriptors, never by touching them: other threads (the simulator's)
// open and close theirs meanwhile.
inline std::vector<int> socketsOnPort(uint16_t port, bool peer)
{
    const std::set<std::string> inodes = socketInodesOnPort(port, peer);
    std::vector<int> found;
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder) return found;
    while (dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.') continue;
        char target[64] = {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
        if (length <= 0) continue;
        const std::string name(target, size_t(length));
        if (name.rfind("socket:[", 0) != 0 || name.back() != ']') continue;
        if (inodes.count(name.substr(8, name.size() - 9))) found.push_back(std::atoi(entry->d_name));
    }
    ::closedir(folder);
    return found;
}

inline bool closesOnExec(int fd) { return (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }
