#pragma once

#include "platform/base/RunLoop.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace schoolsim {

struct GatewayDatagram {
    std::string bytes;
    std::string host;   // the sender
    uint16_t port = 0;
};

// The classroom gateway's UDP socket: records every datagram with its sender and can answer.
// CastRequest::recognise tells what a recorded datagram asks for.
// It runs on a thread of its own; every accessor may be used from any thread.
class GatewayPeer {
public:
    using DatagramHook = std::function<void(const GatewayDatagram&)>;

    // Port 0 takes a free port, chosen at start().
    explicit GatewayPeer(uint16_t port = 0, std::string address = "127.0.0.1");
    GatewayPeer(const GatewayPeer&) = delete;
    GatewayPeer& operator=(const GatewayPeer&) = delete;
    ~GatewayPeer();

    // Called on the peer's thread for each datagram as it is recorded (the request log), before
    // datagrams() shows it. Set it before start().
    void setDatagramHook(DatagramHook hook);

    bool start(std::string* error = nullptr);
    void stop();
    uint16_t port() const;
    const std::string& address() const;

    std::vector<GatewayDatagram> datagrams() const;
    size_t datagramCount() const;
    void clearRecords();

    // Sends one datagram from the peer's socket; false unless host is an IPv4 address.
    bool reply(std::string bytes, const std::string& host, uint16_t port);

    // Blocks the calling thread until the condition holds or the time is up (a guard against
    // a hang, long enough for a machine under heavy load).
    bool waitFor(const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout = platform::RunLoop::defaultGuard()) const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace schoolsim
