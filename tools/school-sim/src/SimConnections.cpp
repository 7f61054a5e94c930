#include "SimConnections.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace schoolsim {

namespace {

thread_local SimConnections::Connection* tCurrent = nullptr;

int portOf(const sockaddr_in& address) { return ntohs(address.sin_port); }

// Whether fd is the server side of a loopback connection between the two ports.
bool isConnection(int fd, int localPort, int peerPort)
{
    sockaddr_in local{}, peer{};
    socklen_t localSize = sizeof local, peerSize = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0) return false;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) return false;
    return local.sin_family == AF_INET && peer.sin_family == AF_INET && portOf(local) == localPort &&
           portOf(peer) == peerPort;
}

// httplib does not hand its sockets out, so find ours among the process's descriptors.
int findSocket(int localPort, int peerPort)
{
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return -1;
    int found = -1;
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == dirfd(dir)) continue;
        if (isConnection(static_cast<int>(fd), localPort, peerPort)) {
            found = static_cast<int>(fd);
            break;
        }
    }
    closedir(dir);
    return found;
}

}  // namespace

std::shared_ptr<SimConnections::Connection> SimConnections::opened()
{
    auto connection = std::make_shared<Connection>();
    {
        std::lock_guard lock(mutex_);
        connection->number = static_cast<int>(++count_);
        open_.push_back(connection);
    }
    tCurrent = connection.get();
    return connection;
}

void SimConnections::closed(const std::shared_ptr<Connection>& connection)
{
    tCurrent = nullptr;
    std::lock_guard lock(mutex_);
    open_.erase(std::remove(open_.begin(), open_.end(), connection), open_.end());
}

int SimConnections::currentNumber(int localPort, int peerPort)
{
    if (!tCurrent) return 0;
    if (tCurrent->fd < 0) {
        int fd = findSocket(localPort, peerPort);
        std::lock_guard lock(mutex_);
        tCurrent->fd = fd;
        tCurrent->peerPort = peerPort;
    }
    return tCurrent->number;
}

void SimConnections::dropCurrent()
{
    if (tCurrent && tCurrent->fd >= 0) ::shutdown(tCurrent->fd, SHUT_RDWR);
}

void SimConnections::dropAll(int localPort)
{
    std::lock_guard lock(mutex_);
    for (const auto& connection : open_) {
        // The descriptor may have been closed and handed out again since; check it still is
        // this connection before ending it.
        if (connection->fd >= 0 && isConnection(connection->fd, localPort, connection->peerPort))
            ::shutdown(connection->fd, SHUT_RDWR);
    }
}

size_t SimConnections::count() const
{
    std::lock_guard lock(mutex_);
    return count_;
}

}  // namespace schoolsim
