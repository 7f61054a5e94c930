/*
 * Runs one UDP socket on an asio thread of its own. start() binds the socket and arms a receive
 * loop. Each datagram goes first to the hook, then into a mutex-guarded list that other threads
 * copy, count or clear, and each addition bumps a PeerSignal so waitFor() wakes. Replies and the
 * closing of the socket are posted onto the same io_context, so once the thread runs only it
 * touches the socket.
 */
#include "GatewayPeer.h"

#include "PeerSignal.h"

#include <asio.hpp>

#include <array>
#include <mutex>
#include <optional>
#include <thread>

namespace schoolsim {

using asio::ip::udp;

struct GatewayPeer::Impl {
    std::string address;
    uint16_t requestedPort;
    uint16_t boundPort = 0;
    DatagramHook hook;

    asio::io_context io;
    // Keeps io.run() from returning for lack of work until stop() resets it.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    udp::socket socket{io};
    std::thread thread;
    bool running = false;
    // 64 KiB holds the largest possible UDP payload, so no datagram is cut short.
    std::array<char, 64 * 1024> buffer{};
    udp::endpoint sender;

    mutable std::mutex mutex;   // guards datagrams
    std::vector<GatewayDatagram> datagrams;
    PeerSignal signal;

    Impl(uint16_t port, std::string host) : address(std::move(host)), requestedPort(port) {}

    void receiveNext();
};

void GatewayPeer::Impl::receiveNext()
{
    socket.async_receive_from(asio::buffer(buffer), sender, [this](const asio::error_code& error, size_t count) {
        // Closing the socket in stop() aborts the pending receive; returning without re-arming
        // ends the loop so io.run() can finish.
        if (error == asio::error::operation_aborted || !socket.is_open()) return;
        if (!error) {
            GatewayDatagram datagram{std::string(buffer.data(), count), sender.address().to_string(), sender.port()};
            // Logged before it shows, so that a test which has seen it finds it in the log.
            if (hook) hook(datagram);
            {
                std::lock_guard lock(mutex);
                datagrams.push_back(datagram);
            }
            // Signalled after the record lock is released, so a waiter's condition can call
            // datagrams() without contending with this thread.
            signal.changed();
        }
        // Any error other than an abort is skipped and the loop keeps listening.
        receiveNext();
    });
}

GatewayPeer::GatewayPeer(uint16_t port, std::string address)
    : impl_(std::make_shared<Impl>(port, std::move(address)))
{
}

GatewayPeer::~GatewayPeer() { stop(); }

void GatewayPeer::setDatagramHook(DatagramHook hook) { impl_->hook = std::move(hook); }

bool GatewayPeer::start(std::string* error)
{
    if (impl_->running) return true;
    asio::error_code ec;
    auto host = asio::ip::make_address(impl_->address, ec);
    udp::endpoint endpoint(host, impl_->requestedPort);
    if (!ec) impl_->socket.open(endpoint.protocol(), ec);
    if (!ec) impl_->socket.bind(endpoint, ec);
    if (ec) {
        if (error) *error = "gateway peer on " + impl_->address + ":" + std::to_string(impl_->requestedPort) +
                            ": " + ec.message();
        asio::error_code ignored;
        impl_->socket.close(ignored);
        return false;
    }
    // With port 0 the system picked the port; this is the one port() reports.
    impl_->boundPort = impl_->socket.local_endpoint().port();
    impl_->receiveNext();
    // An earlier stop() left run() returned; restart() lets the new thread run the queued receive.
    impl_->io.restart();
    impl_->work.emplace(impl_->io.get_executor());
    impl_->running = true;
    // The raw pointer stays valid because stop(), also called by the destructor, joins this thread
    // before impl_ can go away.
    impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
    return true;
}

void GatewayPeer::stop()
{
    if (!impl_->running) return;
    impl_->running = false;
    // Closed on the peer's thread so it cannot race a completing receive; the abort it causes ends
    // the receive loop.
    asio::post(impl_->io, [impl = impl_.get()] {
        asio::error_code ignored;
        impl->socket.close(ignored);
    });
    impl_->work.reset();
    // Returns once the aborted receive and any posted replies have run and io.run() has nothing
    // left.
    impl_->thread.join();
}

uint16_t GatewayPeer::port() const { return impl_->boundPort; }

const std::string& GatewayPeer::address() const { return impl_->address; }

std::vector<GatewayDatagram> GatewayPeer::datagrams() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->datagrams;
}

size_t GatewayPeer::datagramCount() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->datagrams.size();
}

void GatewayPeer::clearRecords()
{
    std::lock_guard lock(impl_->mutex);
    impl_->datagrams.clear();
}

bool GatewayPeer::reply(std::string bytes, const std::string& host, uint16_t port)
{
    asio::error_code ec;
    auto address = asio::ip::make_address_v4(host, ec);
    // False for a non-IPv4 host or a stopped peer; true only means the send was queued, since its
    // error is ignored.
    if (ec || !impl_->running) return false;
    // The bytes move into the handler, so they stay alive until send_to runs on the peer's thread.
    asio::post(impl_->io, [impl = impl_.get(), to = udp::endpoint(address, port), bytes = std::move(bytes)] {
        asio::error_code ignored;
        impl->socket.send_to(asio::buffer(bytes), to, 0, ignored);
    });
    return true;
}

bool GatewayPeer::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const
{
    return impl_->signal.waitFor(condition, timeout);
}

}  // namespace schoolsim
