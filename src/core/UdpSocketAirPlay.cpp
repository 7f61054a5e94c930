#include "core/UdpSocketAirPlay.h"

#include "core/IPDetector.h"
#include "core/ScreenCastDatagram.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/net/CastPorts.h"

#include <utility>

using platform::CastPorts;
using platform::RunLoop;
using platform::UdpLink;
using platform::debugLog;

namespace {
constexpr const char* kMulticastGroup = "224.0.0.2";
constexpr double kAirPlayNoTimeout = -1;

std::shared_ptr<UdpSocketAirPlay>& sharedAirPlaySlot()
{
    static auto* slot = new std::shared_ptr<UdpSocketAirPlay>();   // never destroyed at exit
    return *slot;
}
}  // namespace

UdpSocketAirPlay& UdpSocketAirPlay::sharedInstance()
{
    auto& slot = sharedAirPlaySlot();
    if (!slot) slot.reset(new UdpSocketAirPlay());
    return *slot;
}

void UdpSocketAirPlay::resetSharedInstance()
{
    auto old = std::move(sharedAirPlaySlot());
    sharedAirPlaySlot().reset();
    if (old) RunLoop::main().cancelAllPerforms(old.get());
}

UdpSocketAirPlay::~UdpSocketAirPlay() = default;

void UdpSocketAirPlay::setupSocketWithIp(const std::string& gateway)
{
    if (udpSocket_) return;
    udpSocket_ = std::make_unique<UdpLink>(weak_from_this());
    // The socket is kept even when it fails, so no later call sets up again.
    if (!setUpSender()) return;
    networkIP_ = gateway;
    castWaiting_ = true;
    setUpListener();
    RunLoop::main().performAfter(shared_from_this(), "refreshIPAddress", {}, platform::seconds(0),
                                 [this](const platform::Value&) { refreshIPAddress(); });
}

bool UdpSocketAirPlay::setUpSender()
{
    std::string error;
    if (!udpSocket_->bind(0, &error) || !udpSocket_->beginReceiving(&error)) {
        debugLog("UdpSocketAirPlay: the sending socket cannot be used: %s", error.c_str());
        return false;
    }
    senderReady_ = true;
    return true;
}

// Each step may fail on its own (no multicast route, the port taken); requests still go out
// through the sending socket.
void UdpSocketAirPlay::setUpListener()
{
    myGcdUdpSocket_ = std::make_unique<UdpLink>(weak_from_this());
    const CastPorts& ports = CastPorts::current();
    std::string error;
    if (!myGcdUdpSocket_->bind(ports.localAddress, ports.localPort, &error))
        debugLog("UdpSocketAirPlay: bind to port %u failed: %s", ports.localPort, error.c_str());
    if (!myGcdUdpSocket_->enableBroadcast(true, &error))
        debugLog("UdpSocketAirPlay: broadcast not enabled: %s", error.c_str());
    if (!myGcdUdpSocket_->joinMulticastGroup(kMulticastGroup, &error))
        debugLog("UdpSocketAirPlay: multicast group %s not joined: %s", kMulticastGroup, error.c_str());
    if (!myGcdUdpSocket_->beginReceiving(&error))
        debugLog("UdpSocketAirPlay: the listening socket does not receive: %s", error.c_str());
}

// Made once per process (only the first set-up asks), so a later change of network is not seen.
void UdpSocketAirPlay::refreshIPAddress()
{
    std::weak_ptr<UdpSocketAirPlay> weak = weak_from_this();
    IPDetector::getLANIPAddressWithCompletion([weak](const std::string& address) {
        auto self = weak.lock();
        if (!self) return;
        self->ipAddress_ = address;
        const bool sent = std::exchange(self->castWaiting_, false) && self->send();
        for (auto& outcome : std::exchange(self->pendingOutcomes_, {})) outcome(sent);
    });
}

void UdpSocketAirPlay::sureSendMsgWithIp(const std::string& gateway, SendOutcome outcome)
{
    networkIP_ = gateway;
    // Until the lookup answers; its own call sends the request then.
    if (lookupPending()) {
        castWaiting_ = true;
        if (outcome) pendingOutcomes_.push_back(std::move(outcome));
        return;
    }
    const bool sent = send();
    if (outcome) outcome(sent);
}

bool UdpSocketAirPlay::send()
{
    if (networkIP_.empty() || ipAddress_.empty()) return false;
    if (ipAddress_ == IPDetector::kNoAddress) {
        debugLog("UdpSocketAirPlay: the phone has no address; no request sent");
        return false;
    }
    return sendToGateway(ScreenCastDatagram::request(ipAddress_));
}

void UdpSocketAirPlay::stopScreen()
{
    // A cast still waiting for the address is withdrawn: it must not follow its own release.
    castWaiting_ = false;
    pendingOutcomes_.clear();
    if (networkIP_.empty()) return;
    sendToGateway(ScreenCastDatagram::stop());
}

bool UdpSocketAirPlay::sendToGateway(std::string bytes)
{
    if (!senderReady_) return false;
    udpSocket_->send(std::move(bytes), networkIP_, CastPorts::current().gatewayPort, kAirPlayNoTimeout, tag_);
    ++tag_;
    return true;
}

const char* UdpSocketAirPlay::socketName(const UdpLink& link) const
{
    return &link == myGcdUdpSocket_.get() ? "listening" : "sending";
}

// Anyone on the network can send to these sockets: what arrives is noted, never read.
void UdpSocketAirPlay::udpLinkDidReceive(UdpLink& link, const std::string& bytes, const std::string& fromHost,
                                         uint16_t fromPort)
{
    ++receivedCount_;
    debugLog("UdpSocketAirPlay: %zu bytes from %s:%u on the %s socket", bytes.size(), fromHost.c_str(), fromPort,
             socketName(link));
}

void UdpSocketAirPlay::udpLinkDidSend(UdpLink&, long tag) { debugLog("UdpSocketAirPlay: datagram %ld sent", tag); }

void UdpSocketAirPlay::udpLinkDidNotSend(UdpLink&, long tag, const std::string& error)
{
    debugLog("UdpSocketAirPlay: datagram %ld not sent: %s", tag, error.c_str());
}

void UdpSocketAirPlay::udpLinkDidClose(UdpLink& link, const std::string& error)
{
    debugLog("UdpSocketAirPlay: the %s socket closed: %s", socketName(link), error.empty() ? "by us" : error.c_str());
}
