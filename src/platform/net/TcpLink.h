#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class TcpLink;

// What a TcpLink reports. Every event arrives on the main run loop; a delegate that is gone
// is never called.
class TcpLinkDelegate {
public:
    virtual ~TcpLinkDelegate() = default;
    virtual void tcpLinkDidConnect(TcpLink& link, const std::string& host, uint16_t port);
    // One chunk: whatever had arrived, as it arrived (no framing).
    virtual void tcpLinkDidRead(TcpLink& link, const std::string& bytes, long tag);
    virtual void tcpLinkDidWrite(TcpLink& link, long tag);
    // An empty error means the owner closed the link itself.
    virtual void tcpLinkDidClose(TcpLink& link, const std::string& error);
};

// A TCP client connection driven by the main run loop.
//
// Writes go into one ordered queue. The queue accepts writes at any time; it is emptied when
// an attempt starts and by every close, so what is written while closed never reaches the
// next connection, while what is written during an attempt goes out first once it opens.
// Reads complete in order, each with whatever bytes have arrived.
//
// A time-out is in seconds on the run loop's clock; a negative, zero, huge or NaN time-out
// means none. An expired time-out closes the link with an error.
class TcpLink {
public:
    explicit TcpLink(std::weak_ptr<TcpLinkDelegate> delegate);
    TcpLink(const TcpLink&) = delete;
    TcpLink& operator=(const TcpLink&) = delete;
    // Closes without reporting anything.
    ~TcpLink();

    void setDelegate(std::weak_ptr<TcpLinkDelegate> delegate);

    // Starts an attempt; only while closed and with a host. Answers whether one started; a
    // failed attempt ends in a closed event with an error.
    bool connect(const std::string& host, uint16_t port);
    bool isConnected() const;
    // Neither connected nor attempting.
    bool isClosed() const;

    void write(std::string bytes, double timeout, long tag);
    void read(double timeout, long tag);

    // Closes at once and drops every queued write and read. When a connection or an attempt
    // had begun, the closed event (without error) is delivered before this returns.
    void disconnect();

    void setUserData(long value);
    long userData() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace platform
