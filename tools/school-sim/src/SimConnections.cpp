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

// Whether fd is the server side of a loopback connection to localPort, from any peer.
bool isConnectionTo(int fd, int localPort)
{
    sockaddr_in local{}, peer{};
    socklen_t localSize = sizeof local, peerSize = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0) return false;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) return false;
    return local.sin_family == AF_INET && portOf(local) == localPort;
}

// The process's descriptors for which `matches` holds, in order, until `visit` says stop.
template <typename Match, typename Visit>
void forEachSocket(Match matches, Visit visit)
{
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == dirfd(dir)) continue;
        if (matches(static_cast<int>(fd)) && !visit(static_cast<int>(fd))) break;
    }
    closedir(dir);
}

// httplib does not hand its sockets out, so find ours among the process's descriptors.
int findSocket(int localPort, int peerPort)
{
    int found = -1;
    forEachSocket([&](int fd) { return isConnection(fd, localPort, peerPort); },
                  [&](int fd) {
                      found = fd;
                      return false;
                  });
    return found;
}

// Ends every connection accepted on localPort, whether a request came on it yet or not.
void endEveryConnectionTo(int localPort)
{
    forEachSocket([&](int fd) { return isConnectionTo(fd, localPort); },
                  [](int fd) {
                      ::shutdown(fd, SHUT_RDWR);
                      return true;
                  });
}

}  // namespace

std::shared_ptr<SimConnections::Connection> SimConnections::opened()
{
    auto connection = std::make_shared<Connection>();
    int ending = 0;
    {
        std::lock_guard lock(mutex_);
        connection->number = static_cast<int>(++count_);
        open_.push_back(connection);
        ending = endingPort_;
    }
    tCurrent = connection.get();
    // Accepted as the server stopped: it ends with the others instead of being waited on.
    if (ending > 0) endEveryConnectionTo(ending);
    return connection;
}

void SimConnections::reopen()
{
    std::lock_guard lock(mutex_);
    endingPort_ = 0;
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

// Every socket accepted on the port is ended, not only those a request was looked up on: a
// worker may still wait for a peer's first request, or be blocked mid-reply, for as long as the
// slow-peer limit.
void SimConnections::dropAll(int localPort)
{
    {
        std::lock_guard lock(mutex_);
        endingPort_ = localPort;
    }
    endEveryConnectionTo(localPort);
}

size_t SimConnections::count() const
{
    std::lock_guard lock(mutex_);
    return count_;
}

}  // namespace schoolsim
