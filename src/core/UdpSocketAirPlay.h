#pragma once

#include "platform/net/UdpLink.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Asks the classroom gateway, over UDP, to accept the phone (named by its local IPv4 address)
// as a screen-cast source or to release it. One instance for the life of the process; its two
// sockets stay open once made. Runs on the main run loop; only the address lookup leaves it.
class UdpSocketAirPlay : public platform::UdpLinkDelegate, public std::enable_shared_from_this<UdpSocketAirPlay> {
public:
    static UdpSocketAirPlay& sharedInstance();
    // Tests only: drops the instance, its sockets and its pending work.
    static void resetSharedInstance();

    ~UdpSocketAirPlay() override;

    // Makes both sockets and starts the one address lookup, on the first call only.
    void setupSocketWithIp(const std::string& gateway);
    // Told once whether a cast request went out. Nothing goes out before set-up, nor while the
    // phone has no address ("error"): a request naming no phone would reach nobody. A release
    // before the address is known withdraws the waiting cast, and its outcome is never told.
    using SendOutcome = std::function<void(bool sent)>;

    // Remembers the gateway and sends it a cast request. The outcome comes at once when the
    // phone's address is known, else when the lookup answers.
    void sureSendMsgWithIp(const std::string& gateway, SendOutcome outcome = {});
    // Sends the release to the gateway last used, withdrawing a cast that waits for the address.
    void stopScreen();
    // A cast request to the gateway last used, once the local address is known; whether it went out.
    bool send();
    void refreshIPAddress();

    long tag() const { return tag_; }
    const std::string& ipAddress() const { return ipAddress_; }
    const std::string& networkIP() const { return networkIP_; }
    const platform::UdpLink* udpSocket() const { return udpSocket_.get(); }
    const platform::UdpLink* myGcdUdpSocket() const { return myGcdUdpSocket_.get(); }
    // Datagrams that arrived on either socket; they are only logged, never acted on.
    size_t receivedCount() const { return receivedCount_; }

    void udpLinkDidReceive(platform::UdpLink& link, const std::string& bytes, const std::string& fromHost,
                           uint16_t fromPort) override;
    void udpLinkDidSend(platform::UdpLink& link, long tag) override;
    void udpLinkDidNotSend(platform::UdpLink& link, long tag, const std::string& error) override;
    void udpLinkDidClose(platform::UdpLink& link, const std::string& error) override;

private:
    UdpSocketAirPlay() = default;

    bool setUpSender();
    void setUpListener();
    bool sendToGateway(std::string bytes);
    bool lookupPending() const { return senderReady_ && ipAddress_.empty(); }
    const char* socketName(const platform::UdpLink& link) const;

    long tag_ = 0;
    std::unique_ptr<platform::UdpLink> udpSocket_;
    // False when the sending socket could not be bound or start receiving: nothing is ever sent.
    bool senderReady_ = false;
    std::string ipAddress_;
    // A cast asked for while the lookup runs goes out when it answers, unless released first;
    // its askers are told then (a release drops them untold).
    bool castWaiting_ = false;
    std::vector<SendOutcome> pendingOutcomes_;
    std::unique_ptr<platform::UdpLink> myGcdUdpSocket_;
    std::string networkIP_;
    size_t receivedCount_ = 0;
};
