#pragma once

#include "ClassroomMessage.h"
#include "platform/base/RunLoop.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace schoolsim {

// A raw piece of bytes as one receive call on the peer took it.
struct ClassroomChunk {
    int connection = 0;
    std::string bytes;
};

// The classroom's TCP server: accepts the link and records what arrives, both as the raw
// chunks and cut into messages and keep-alive lines. It runs on a thread of its own, so the
// app's run loop on the test thread is never needed to serve it; every accessor may be used
// from any thread.
class ClassroomPeer {
public:
    using MessageHook = std::function<void(const ClassroomMessage&)>;

    // Port 0 takes a free port, chosen at start().
    explicit ClassroomPeer(uint16_t port = 0, std::string address = "127.0.0.1");
    ClassroomPeer(const ClassroomPeer&) = delete;
    ClassroomPeer& operator=(const ClassroomPeer&) = delete;
    ~ClassroomPeer();

    // Called on the peer's thread for each piece as it is recorded (the request log), before
    // messages() shows it. Set it before start().
    void setMessageHook(MessageHook hook);

    bool start(std::string* error = nullptr);
    // Closes every connection and the listening socket and ends the thread; idempotent.
    void stop();
    uint16_t port() const;
    const std::string& address() const;

    std::vector<ClassroomChunk> chunks() const;
    // Every byte received so far, in order, across connections.
    std::string receivedBytes() const;
    std::vector<ClassroomMessage> messages() const;
    int acceptedCount() const;
    int closedCount() const;
    int openCount() const;
    // Forgets what was recorded; connection numbers go on counting.
    void clearRecords();

    // Sends to the newest open connection, after whatever was sent before; false when none
    // is open. Several calls may reach the client merged, one call split: bytes are bytes.
    bool send(std::string bytes);
    // The text followed by the delimiter.
    bool sendMessage(std::string_view text);
    // Closes every open connection once what was sent before has gone out.
    void dropConnections();

    // Blocks the calling thread until the condition holds or the time is up. A test whose
    // client runs on the app's run loop on the same thread pumps that loop instead. The time
    // only stops a hang: it is long enough for a machine under heavy load.
    bool waitFor(const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout = platform::RunLoop::defaultGuard()) const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace schoolsim
