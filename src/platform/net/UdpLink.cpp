/*
 * Drives an IPv4 UDP socket with asio on the main run loop, and the public UdpLink forwards to a
 * shared Impl. The socket opens on first need, through a bind, send, broadcast or multicast call.
 * Sends queue and go out one at a time: the address is parsed or resolved, a timer is set, and
 * finishSend takes whichever of completion and timer comes first by raising sendSerial. Receiving
 * is a chain of async receives that beginReceiving starts. A close raises both serials and reports
 * each queued send as not sent before reporting the close.
 */
#include "platform/net/UdpLink.h"

#include "platform/base/RunLoop.h"
#include "platform/net/CloseOnExec.h"
#include "platform/net/LinkTimeout.h"

#include <asio.hpp>

#include <array>
#include <deque>

namespace platform {

// The default delegate methods do nothing, so a delegate overrides only the events it needs.
void UdpLinkDelegate::udpLinkDidReceive(UdpLink&, const std::string&, const std::string&, uint16_t) {}
void UdpLinkDelegate::udpLinkDidSend(UdpLink&, long) {}
void UdpLinkDelegate::udpLinkDidNotSend(UdpLink&, long, const std::string&) {}
void UdpLinkDelegate::udpLinkDidClose(UdpLink&, const std::string&) {}

namespace {
// Sets the optional error text and returns false, so callers can return it directly.
bool linkFail(std::string* error, const std::string& text)
{
    if (error) *error = text;
    return false;
}
}  // namespace

struct UdpLink::Impl : std::enable_shared_from_this<Impl> {
    using udp = asio::ip::udp;
    // The bytes are shared so that an in-flight send handler still holds them after a close clears
    // the queue.
    struct Send {
        std::shared_ptr<const std::string> bytes;
        std::string host;
        uint16_t port;
        double timeout;
        long tag;
    };

    UdpLink* owner;
    std::weak_ptr<UdpLinkDelegate> delegate;
    udp::socket socket{RunLoop::main().io()};
    udp::resolver resolver{RunLoop::main().io()};
    // Raised by every close: completions of the closed socket are ignored.
    uint64_t serial = 0;
    // Set by beginReceiving; stops a second receive chain from starting.
    bool receiving = false;
    std::deque<Send> sends;
    bool sending = false;
    // Raised as each send finishes, so a send that timed out cannot finish a second time.
    uint64_t sendSerial = 0;
    std::shared_ptr<Timer> sendTimer;
    std::array<char, 64 * 1024> buffer{};
    // Filled by each receive with the datagram's source address.
    udp::endpoint sender;

    Impl(UdpLink* link, std::weak_ptr<UdpLinkDelegate> d) : owner(link), delegate(std::move(d)) {}

    bool stale(uint64_t s) const { return s != serial || owner == nullptr; }

    template <typename Call>
    void notify(Call call)
    {
        auto d = delegate.lock();
        if (d && owner) call(*d, *owner);
    }

    bool ensureOpen(std::string* error);
    uint16_t localPort() const;
    void receiveNext();
    void pumpSends();
    void sendTo(uint64_t ss, const udp::endpoint& to);
    void finishSend(uint64_t ss, const std::string& error);
    void closeWith(const std::string& error, bool report);
};

bool UdpLink::Impl::ensureOpen(std::string* error)
{
    // An open socket is taken as is; only a closed one is opened, as IPv4.
    if (socket.is_open()) return true;
    asio::error_code ec;
    socket.open(udp::v4(), ec);
    if (ec) return linkFail(error, ec.message());
    closeOnExec(socket.native_handle());
    return true;
}

// Gives 0 when the socket is unbound or the endpoint cannot be read, and bind and beginReceiving
// rely on that to mean unbound.
uint16_t UdpLink::Impl::localPort() const
{
    asio::error_code ec;
    auto endpoint = socket.local_endpoint(ec);
    return ec ? 0 : endpoint.port();
}

void UdpLink::Impl::receiveNext()
{
    socket.async_receive_from(asio::buffer(buffer), sender,
                              [self = shared_from_this(), s = serial](const asio::error_code& error, size_t count) {
                                  if (self->stale(s)) return;
                                  // An unreachable port reported for an earlier send is no
                                  // reason to stop listening.
                                  if (error == asio::error::connection_refused) return self->receiveNext();
                                  if (error) return self->closeWith(error.message(), true);
                                  // Copies out before the next receive reuses the buffer.
                                  std::string bytes(self->buffer.data(), count);
                                  std::string host = self->sender.address().to_string();
                                  uint16_t port = self->sender.port();
                                  self->notify([&](UdpLinkDelegate& d, UdpLink& link) {
                                      d.udpLinkDidReceive(link, bytes, host, port);
                                  });
                                  // The delegate may close or destroy the link inside its
                                  // callback.
                                  if (self->stale(s)) return;
                                  self->receiveNext();
                              });
}

void UdpLink::Impl::pumpSends()
{
    // Only one send is in flight; the rest wait in order.
    if (sending || sends.empty()) return;
    sending = true;
    // Identifies this send to its timer, resolver and completion handlers.
    uint64_t ss = sendSerial;
    const Send& next = sends.front();
    std::string openError;
    if (!ensureOpen(&openError)) {
        // Events never arrive inside send(); report on the next pass.
        RunLoop::main().post([self = shared_from_this(), ss, openError] { self->finishSend(ss, openError); });
        return;
    }
    if (hasLinkTimeout(next.timeout)) {
        std::weak_ptr<Impl> weak = shared_from_this();
        // If the timer wins, the send is finished with an error, and its real completion later
        // finds sendSerial raised and is ignored.
        sendTimer = Timer::schedule(seconds(next.timeout), false, nullptr, [weak, ss](Timer&) {
            if (auto self = weak.lock()) self->finishSend(ss, "send timed out");
        });
    }
    asio::error_code notNumeric;
    // A numeric IPv4 address goes straight out; anything else is resolved over IPv4 and the first
    // result is used.
    auto address = asio::ip::make_address_v4(next.host, notNumeric);
    if (!notNumeric) return sendTo(ss, udp::endpoint(address, next.port));
    resolver.async_resolve(udp::v4(), next.host, std::to_string(next.port), udp::resolver::numeric_service,
                           [self = shared_from_this(), ss](const asio::error_code& error,
                                                           udp::resolver::results_type results) {
                               // A close raises sendSerial too, so this check also covers a closed
                               // link.
                               if (ss != self->sendSerial) return;
                               if (error) return self->finishSend(ss, error.message());
                               if (results.empty()) return self->finishSend(ss, "host not found");
                               self->sendTo(ss, results.begin()->endpoint());
                           });
}

void UdpLink::Impl::sendTo(uint64_t ss, const udp::endpoint& to)
{
    // The front is still the send named by ss, because every caller has just matched ss against
    // sendSerial.
    auto bytes = sends.front().bytes;
    socket.async_send_to(asio::buffer(*bytes), to,
                         [self = shared_from_this(), ss, bytes](const asio::error_code& error, size_t) {
                             self->finishSend(ss, error ? error.message() : std::string());
                         });
}

void UdpLink::Impl::finishSend(uint64_t ss, const std::string& error)
{
    // Only the first of completion, timer or open failure for a send gets past this; later ones
    // return.
    if (ss != sendSerial || !sending) return;
    ++sendSerial;
    sending = false;
    if (sendTimer) sendTimer->invalidate();
    sendTimer.reset();
    long tag = sends.front().tag;
    sends.pop_front();
    // The delegate may close or destroy the link while being told.
    uint64_t s = serial;
    if (error.empty())
        notify([&](UdpLinkDelegate& d, UdpLink& link) { d.udpLinkDidSend(link, tag); });
    else
        notify([&](UdpLinkDelegate& d, UdpLink& link) { d.udpLinkDidNotSend(link, tag, error); });
    if (stale(s)) return;
    pumpSends();
}

void UdpLink::Impl::closeWith(const std::string& error, bool report)
{
    // A link never opened, or already closed, reports nothing.
    if (!socket.is_open()) return;
    auto keep = shared_from_this();
    ++serial;
    ++sendSerial;
    sending = false;
    receiving = false;
    if (sendTimer) sendTimer->invalidate();
    sendTimer.reset();
    // Moved out before any callback, so the reports walk a fixed list even if a callback queues
    // new sends.
    auto unsent = std::move(sends);
    sends.clear();
    resolver.cancel();
    asio::error_code ignored;
    socket.close(ignored);
    if (!report) return;
    // The send that was in flight is still at the front, so it is reported here as not sent as
    // well.
    for (const Send& send : unsent)
        notify([&](UdpLinkDelegate& d, UdpLink& link) { d.udpLinkDidNotSend(link, send.tag, "the socket was closed"); });
    notify([&](UdpLinkDelegate& d, UdpLink& link) { d.udpLinkDidClose(link, error); });
}

UdpLink::UdpLink(std::weak_ptr<UdpLinkDelegate> delegate)
    : impl_(std::make_shared<Impl>(this, std::move(delegate)))
{
}

UdpLink::~UdpLink()
{
    // Closes without reports, then nulls the owner so queued handlers find themselves stale.
    impl_->closeWith("", false);
    impl_->owner = nullptr;
}

bool UdpLink::bind(uint16_t port, std::string* error) { return bind("", port, error); }

bool UdpLink::bind(const std::string& address, uint16_t port, std::string* error)
{
    // A socket that already has a port is refused, including one given a port by the system for an
    // earlier send.
    if (localPort() != 0) return linkFail(error, "the socket is already bound");
    asio::error_code ec;
    // An empty address binds every interface.
    auto local = address.empty() ? asio::ip::address_v4::any() : asio::ip::make_address_v4(address, ec);
    if (ec) return linkFail(error, "not an IPv4 address: " + address);
    if (!impl_->ensureOpen(error)) return false;
    impl_->socket.bind(asio::ip::udp::endpoint(local, port), ec);
    return ec ? linkFail(error, ec.message()) : true;
}

uint16_t UdpLink::localPort() const { return impl_->localPort(); }

bool UdpLink::beginReceiving(std::string* error)
{
    // Receiving needs a bound port, so an unbound socket is refused.
    if (localPort() == 0) return linkFail(error, "the socket is not bound");
    if (impl_->receiving) return true;
    impl_->receiving = true;
    impl_->receiveNext();
    return true;
}

bool UdpLink::enableBroadcast(bool enable, std::string* error)
{
    if (!impl_->ensureOpen(error)) return false;
    asio::error_code ec;
    impl_->socket.set_option(asio::socket_base::broadcast(enable), ec);
    return ec ? linkFail(error, ec.message()) : true;
}

bool UdpLink::joinMulticastGroup(const std::string& group, std::string* error)
{
    asio::error_code ec;
    auto address = asio::ip::make_address_v4(group, ec);
    if (ec || !address.is_multicast()) return linkFail(error, "not an IPv4 multicast group: " + group);
    if (!impl_->ensureOpen(error)) return false;
    // A socket bound to one interface joins there, so one kept on loopback stays there.
    auto local = impl_->socket.local_endpoint(ec);
    auto interface = !ec && local.address().is_v4() ? local.address().to_v4() : asio::ip::address_v4::any();
    impl_->socket.set_option(asio::ip::multicast::join_group(address, interface), ec);
    return ec ? linkFail(error, ec.message()) : true;
}

void UdpLink::send(std::string bytes, const std::string& host, uint16_t port, double timeout, long tag)
{
    impl_->sends.push_back({std::make_shared<const std::string>(std::move(bytes)), host, port, timeout, tag});
    // Starts at once when no send is in flight; otherwise the send waits behind those queued
    // before it.
    impl_->pumpSends();
}

void UdpLink::close() { impl_->closeWith("", true); }

// Also true before the socket has first been opened.
bool UdpLink::isClosed() const { return !impl_->socket.is_open(); }

}  // namespace platform
