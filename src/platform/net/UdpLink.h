#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class UdpLink;

// What a UdpLink reports. Every event arrives on the main run loop; a delegate that is gone
// is never called.
class UdpLinkDelegate {
public:
    virtual ~UdpLinkDelegate() = default;
    virtual void udpLinkDidReceive(UdpLink& link, const std::string& bytes, const std::string& fromHost,
                                   uint16_t fromPort);
    virtual void udpLinkDidSend(UdpLink& link, long tag);
    virtual void udpLinkDidNotSend(UdpLink& link, long tag, const std::string& error);
    // An empty error means the owner closed the socket itself.
    virtual void udpLinkDidClose(UdpLink& link, const std::string& error);
};

// An IPv4 UDP socket driven by the main run loop. Setting it up is a series of steps, each
// answering whether it worked and, when not, why (in error when given): bind, begin
// receiving, enable broadcast, join a multicast group. Sending needs none of them.
class UdpLink {
public:
    explicit UdpLink(std::weak_ptr<UdpLinkDelegate> delegate);
    UdpLink(const UdpLink&) = delete;
    UdpLink& operator=(const UdpLink&) = delete;
    // Closes without reporting anything.
    ~UdpLink();

    // Port 0 takes any free port. Without an address the socket listens on every interface.
    bool bind(uint16_t port, std::string* error = nullptr);
    bool bind(const std::string& address, uint16_t port, std::string* error = nullptr);
    // The bound port, or 0.
    uint16_t localPort() const;

    bool beginReceiving(std::string* error = nullptr);
    bool enableBroadcast(bool enable, std::string* error = nullptr);
    // On the interface the socket is bound to, or the system's choice when bound to all.
    bool joinMulticastGroup(const std::string& group, std::string* error = nullptr);

    // Datagrams leave in the order sent; each ends in a sent or a not-sent event. The time-out
    // (seconds on the run loop's clock; negative, zero or huge: none) covers finding the host
    // and handing the datagram to the system.
    void send(std::string bytes, const std::string& host, uint16_t port, double timeout, long tag);

    // Closes the socket; datagrams still waiting are reported not sent, then the closed event
    // is delivered before this returns. The link can be bound again afterwards.
    void close();
    bool isClosed() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace platform
