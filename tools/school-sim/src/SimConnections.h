#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace schoolsim {

// The connections the HTTP server has open, so that a script can drop the one its request
// came on, stop() can end idle kept-alive ones at once, and tests can see whether clients
// reused connections. Each connection is served on one worker thread from accept to close.
class SimConnections {
public:
    struct Connection {
        int number = 0;
        int fd = -1;
        int peerPort = -1;
    };

    // Called on the worker thread around the whole life of a connection.
    std::shared_ptr<Connection> opened();
    void closed(const std::shared_ptr<Connection>& connection);

    // The connection served on this thread; on first use its socket is looked up by its two
    // ports. Gives 0 when called outside a connection.
    int currentNumber(int localPort, int peerPort);
    // Ends the connection served on this thread without a reply.
    void dropCurrent();
    // Ends every open connection of the server on localPort, and those accepted on it later
    // until reopen() (the server stopping: one accepted as it stopped ends too).
    void dropAll(int localPort);
    void reopen();

    size_t count() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Connection>> open_;
    size_t count_ = 0;
    int endingPort_ = 0;
};

}  // namespace schoolsim
