#pragma once

#include "platform/base/Value.h"
#include "platform/net/TcpLink.h"

#include <cstddef>
#include <memory>
#include <string>

namespace platform {
class Timer;
}

// The one classroom link: a TCP connection to the lesson's classroom host that carries the
// join, keep-alive and leave messages and every instruction the screens send in class. An
// unexpected drop is followed by a new connection 3 s later for as long as the lesson lasts.
// Everything runs on the main run loop.
//
// The link's user value says whether the next close is expected (1: leaving, or closed on
// purpose before a new connection) or not (0: reconnect).
class SocketData : public platform::TcpLinkDelegate, public std::enable_shared_from_this<SocketData> {
public:
    static constexpr const char* kDelimiter = "abcdefghijklmnopqrstuvwxyz\n";
    static constexpr long kTagMessage = 1000;
    static constexpr long kTagKeepAlive = 1080;

    static SocketData& sharedInstance();
    // Tests only: drops the instance, its connection, its timer and its pending calls.
    static void resetSharedInstance();

    ~SocketData() override;

    // The lesson under way (`SocketInfoRecord`), kept as the same shared dictionary.
    const platform::Value& dictSocket() const { return dictSocket_; }
    void setDictSocket(platform::Value record);
    // The lesson's group id, renewed at each connect.
    const std::string& strGid() const { return strGid_; }
    // The keep-alive timer; empty between lessons.
    const std::shared_ptr<platform::Timer>& connectTimer() const { return connectTimer_; }
    // Absent before the first connect; then the same link for the rest of the process.
    const platform::TcpLink* socket() const { return socket_.get(); }

    // Connects, or reconnects, to the lesson's host and port.
    void connect();
    // Leaves the lesson: the leave message now, the close 1 s later, no reconnection.
    void offListen();
    // Writes one keep-alive line, whatever the state of the connection.
    void keeplive();
    // Sends one message; sets its `GID` to the lesson's, in the caller's dictionary itself.
    void sendSocketData(const platform::Value& message);
    void disconnectSocket();
    // Does nothing; kept because sending while not connected calls it.
    void connectSocket(const std::string& host, const std::string& port);

    // Chunks received so far; they are read for busy codes only.
    size_t receivedChunkCount() const { return receivedChunkCount_; }

    void tcpLinkDidConnect(platform::TcpLink& link, const std::string& host, uint16_t port) override;
    void tcpLinkDidRead(platform::TcpLink& link, const std::string& bytes, long tag) override;
    void tcpLinkDidWrite(platform::TcpLink& link, long tag) override;
    void tcpLinkDidClose(platform::TcpLink& link, const std::string& error) override;

private:
    SocketData() = default;

    void writeJoinMessage();
    void startKeepAlive();
    void stopKeepAlive();
    void closeOnPurpose();
    void showBusyAlert(const std::string& chunk);
    void performLater(const char* call, double delaySeconds, void (SocketData::*method)());

    std::unique_ptr<platform::TcpLink> socket_;
    platform::Value dictSocket_;
    std::string strGid_;
    std::shared_ptr<platform::Timer> connectTimer_;
    size_t receivedChunkCount_ = 0;
};
