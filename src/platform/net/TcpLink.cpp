/*
 * Runs a TCP client connection over asio on the main run loop. The public TcpLink forwards to a
 * shared Impl, and the async handlers hold that Impl alive. Each attempt and each close raises a
 * serial. Every handler compares its captured serial with it, and checks again after calling the
 * delegate, because the delegate may close or destroy the link there. Writes leave a queue one at
 * a time. One receive is kept outstanding, and its bytes collect in a buffer until the front
 * queued read takes all of them. Time-outs are run-loop timers that close the link with an error.
 */
#include "platform/net/TcpLink.h"

#include "platform/base/RunLoop.h"
#include "platform/net/CloseOnExec.h"
#include "platform/net/LinkTimeout.h"

#include <asio.hpp>

#include <array>
#include <deque>

namespace platform {

// The default delegate methods do nothing, so a delegate overrides only the events it needs.
void TcpLinkDelegate::tcpLinkDidConnect(TcpLink&, const std::string&, uint16_t) {}
void TcpLinkDelegate::tcpLinkDidRead(TcpLink&, const std::string&, long) {}
void TcpLinkDelegate::tcpLinkDidWrite(TcpLink&, long) {}
void TcpLinkDelegate::tcpLinkDidClose(TcpLink&, const std::string&) {}

namespace {
// Bytes that arrived while no read was waiting are kept up to this much; beyond it the link
// stops taking from the socket until the owner reads, so a silent owner cannot grow memory.
constexpr size_t kMaxBuffered = 4 * 1024 * 1024;
}  // namespace

// Handlers capture shared_from_this, so Impl outlives a TcpLink that is destroyed while they are
// pending. The TcpLink destructor nulls `owner` so that those handlers find themselves stale.
struct TcpLink::Impl : std::enable_shared_from_this<Impl> {
    enum class State { Closed, Connecting, Connected };
    struct Write {
        std::shared_ptr<const std::string> bytes;
        double timeout;
        long tag;
    };
    struct Read {
        double timeout;
        long tag;
    };

    TcpLink* owner;
    std::weak_ptr<TcpLinkDelegate> delegate;
    asio::ip::tcp::resolver resolver{RunLoop::main().io()};
    asio::ip::tcp::socket socket{RunLoop::main().io()};
    State state = State::Closed;
    // Raised by every attempt and every close: a completion that carries an older value
    // belongs to a connection that is gone and is ignored.
    uint64_t serial = 0;
    std::string host;
    uint16_t port = 0;
    long userData = 0;

    std::deque<Write> writes;
    std::deque<Read> reads;
    // At most one async write and one async receive are in flight; these flags keep it so.
    bool writing = false;
    bool receiving = false;
    std::shared_ptr<Timer> writeTimer;
    std::shared_ptr<Timer> readTimer;
    // Bytes received that no read has taken yet; deliverReads hands over all of them at once.
    std::string buffered;
    // The receive buffer is reused by every receive, which is possible because only one receive is
    // outstanding.
    std::array<char, 64 * 1024> chunk{};

    explicit Impl(TcpLink* link, std::weak_ptr<TcpLinkDelegate> d) : owner(link), delegate(std::move(d)) {}

    // Also stale once the owner is gone, so no handler acts after the TcpLink destructor.
    bool stale(uint64_t s) const { return s != serial || owner == nullptr; }

    template <typename Call>
    void notify(Call call)
    {
        // The delegate is locked for the call only. Nothing is called if the delegate has gone or
        // the owner was destroyed.
        auto d = delegate.lock();
        if (d && owner) call(*d, *owner);
    }

    bool connect(const std::string& toHost, uint16_t toPort);
    void onConnected(uint64_t s);
    void pumpWrites();
    void pumpReceive();
    void takeAvailable();
    void deliverReads();
    void armReadTimer();
    std::shared_ptr<Timer> timeoutTimer(double timeout, const char* what);
    void dropQueues();
    void closeWith(const std::string& error, bool report);
};

bool TcpLink::Impl::connect(const std::string& toHost, uint16_t toPort)
{
    // Refused while connecting or connected, or when the host is empty; no event follows a
    // refusal.
    if (state != State::Closed || toHost.empty()) return false;
    // Anything queued while closed is dropped here, so it never reaches this new connection.
    dropQueues();
    state = State::Connecting;
    uint64_t s = ++serial;
    host = toHost;
    port = toPort;
    // numeric_service passes the port as a decimal string with no service-name lookup.
    resolver.async_resolve(host, std::to_string(port), asio::ip::tcp::resolver::numeric_service,
                           [self = shared_from_this(), s](const asio::error_code& error,
                                                          asio::ip::tcp::resolver::results_type results) {
                               // Both nested handlers check the serial taken at the start, so a
                               // close or a new attempt between resolve and connect makes them
                               // return.
                               if (self->stale(s)) return;
                               if (error) return self->closeWith(error.message(), true);
                               asio::async_connect(self->socket, results,
                                                   [self, s](const asio::error_code& error, const auto&) {
                                                       if (self->stale(s)) return;
                                                       if (error) return self->closeWith(error.message(), true);
                                                       self->onConnected(s);
                                                   });
                           });
    return true;
}

void TcpLink::Impl::onConnected(uint64_t s)
{
    state = State::Connected;
    closeOnExec(socket.native_handle());
    asio::error_code ignored;
    // Messages are small and interactive; do not hold them back waiting for more.
    socket.set_option(asio::ip::tcp::no_delay(true), ignored);
    notify([&](TcpLinkDelegate& d, TcpLink& link) { d.tcpLinkDidConnect(link, host, port); });
    // The delegate may have disconnected or destroyed the link inside tcpLinkDidConnect.
    if (stale(s)) return;
    // Writes queued during the attempt go out now, in order, before the first receive is posted.
    pumpWrites();
    armReadTimer();
    pumpReceive();
}

void TcpLink::Impl::pumpWrites()
{
    if (state != State::Connected || writing || writes.empty()) return;
    writing = true;
    const Write& next = writes.front();
    // Null when the time-out means none; it guards only the write at the front.
    writeTimer = timeoutTimer(next.timeout, "write timed out");
    // The handler holds the bytes: a close clears the queue while the write is in flight.
    auto bytes = next.bytes;
    asio::async_write(socket, asio::buffer(*bytes),
                      [self = shared_from_this(), s = serial, bytes](const asio::error_code& error, size_t) {
                          if (self->stale(s)) return;
                          self->writing = false;
                          if (self->writeTimer) self->writeTimer->invalidate();
                          if (error) return self->closeWith(error.message(), true);
                          // The front is still the write that just finished: only this handler
                          // pops writes, and a close in between would have made the serial stale.
                          long tag = self->writes.front().tag;
                          self->writes.pop_front();
                          self->notify([&](TcpLinkDelegate& d, TcpLink& link) { d.tcpLinkDidWrite(link, tag); });
                          if (self->stale(s)) return;
                          self->pumpWrites();
                      });
}

// Keeps one receive outstanding while connected, so a drop by the peer is seen at once even
// when the owner has no read waiting.
void TcpLink::Impl::pumpReceive()
{
    // Receiving stops once 4 MiB are buffered. deliverReads calls this again after a read empties
    // the buffer.
    if (state != State::Connected || receiving || buffered.size() >= kMaxBuffered) return;
    receiving = true;
    socket.async_read_some(asio::buffer(chunk), [self = shared_from_this(), s = serial](const asio::error_code& error,
                                                                                         size_t count) {
        if (self->stale(s)) return;
        self->receiving = false;
        // An orderly close by the peer is reported as a close with an error, like any failure.
        if (error == asio::error::eof) return self->closeWith("the peer closed the connection", true);
        if (error) return self->closeWith(error.message(), true);
        self->buffered.append(self->chunk.data(), count);
        self->takeAvailable();
        self->deliverReads();
        if (self->stale(s)) return;
        self->pumpReceive();
    });
}

// A read completes with everything that has arrived, not just what one receive call took.
void TcpLink::Impl::takeAvailable()
{
    asio::error_code error;
    // The cap is checked before each pass, so the buffer can end above it by at most one pass's
    // bytes.
    while (buffered.size() < kMaxBuffered) {
        size_t available = socket.available(error);
        if (error || available == 0) return;
        size_t old = buffered.size();
        buffered.resize(old + available);
        size_t got = socket.read_some(asio::buffer(buffered.data() + old, available), error);
        // On error the grown space is trimmed back to the bytes held before this pass, and the
        // loop stops.
        buffered.resize(old + (error ? 0 : got));
        if (error) return;
    }
}

void TcpLink::Impl::deliverReads()
{
    uint64_t s = serial;
    // Each read takes the whole buffer, so the loop normally serves one read. Example: three reads
    // are queued and 10 bytes are buffered, so the first read gets all 10 and the other two wait.
    while (state == State::Connected && !reads.empty() && !buffered.empty()) {
        long tag = reads.front().tag;
        reads.pop_front();
        if (readTimer) readTimer->invalidate();
        readTimer.reset();
        // The moved-from string is cleared to put it in a known empty state.
        std::string bytes = std::move(buffered);
        buffered.clear();
        notify([&](TcpLinkDelegate& d, TcpLink& link) { d.tcpLinkDidRead(link, bytes, tag); });
        if (stale(s)) return;
        // Starts the time-out of the next queued read, if there is one.
        armReadTimer();
    }
    // Resumes receiving if the buffer cap had stopped it.
    pumpReceive();
}

// The time-out of a read runs while it is the one being served on an open connection.
void TcpLink::Impl::armReadTimer()
{
    // The timer covers only the front read, and a valid timer is left running rather than
    // restarted.
    if (state != State::Connected || reads.empty() || (readTimer && readTimer->isValid())) return;
    readTimer = timeoutTimer(reads.front().timeout, "read timed out");
}

std::shared_ptr<Timer> TcpLink::Impl::timeoutTimer(double timeout, const char* what)
{
    // Returns null when hasLinkTimeout says the value means no time-out.
    if (!hasLinkTimeout(timeout)) return nullptr;
    // A weak capture, so a pending timer does not keep the Impl alive.
    std::weak_ptr<Impl> weak = shared_from_this();
    return Timer::schedule(seconds(timeout), false, nullptr, [weak, s = serial, what](Timer&) {
        auto self = weak.lock();
        if (!self || self->stale(s)) return;
        self->closeWith(what, true);
    });
}

void TcpLink::Impl::dropQueues()
{
    writes.clear();
    reads.clear();
    buffered.clear();
    if (writeTimer) writeTimer->invalidate();
    if (readTimer) readTimer->invalidate();
    writeTimer.reset();
    readTimer.reset();
}

void TcpLink::Impl::closeWith(const std::string& error, bool report)
{
    if (state == State::Closed) return;
    // The delegate's close callback may destroy the TcpLink, and with it impl_; this reference
    // keeps the Impl alive to the end.
    auto keep = shared_from_this();
    state = State::Closed;
    // Makes every pending resolve, connect, write, receive and timer handler stale.
    ++serial;
    dropQueues();
    writing = false;
    receiving = false;
    // Ends an attempt that is still in name lookup.
    resolver.cancel();
    asio::error_code ignored;
    socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
    if (report) notify([&](TcpLinkDelegate& d, TcpLink& link) { d.tcpLinkDidClose(link, error); });
}

TcpLink::TcpLink(std::weak_ptr<TcpLinkDelegate> delegate)
    : impl_(std::make_shared<Impl>(this, std::move(delegate)))
{
}

TcpLink::~TcpLink()
{
    // Closes with no report first, then nulls the owner so that any handler still queued returns
    // at once.
    impl_->closeWith("", false);
    impl_->owner = nullptr;
    impl_->dropQueues();
}

void TcpLink::setDelegate(std::weak_ptr<TcpLinkDelegate> delegate) { impl_->delegate = std::move(delegate); }

bool TcpLink::connect(const std::string& host, uint16_t port) { return impl_->connect(host, port); }

bool TcpLink::isConnected() const { return impl_->state == Impl::State::Connected; }

bool TcpLink::isClosed() const { return impl_->state == Impl::State::Closed; }

void TcpLink::write(std::string bytes, double timeout, long tag)
{
    impl_->writes.push_back({std::make_shared<const std::string>(std::move(bytes)), timeout, tag});
    impl_->pumpWrites();
}

// A read is queued even while closed. If it was queued while closed, the next connect drops it; if
// it was queued during an attempt, its timer is armed on connect.
void TcpLink::read(double timeout, long tag)
{
    impl_->reads.push_back({timeout, tag});
    if (!isConnected()) return;
    impl_->armReadTimer();
    // Bytes may already be waiting; they are handed over on a later pass, never inside read().
    if (!impl_->buffered.empty())
        RunLoop::main().post([self = impl_, s = impl_->serial] {
            if (!self->stale(s)) self->deliverReads();
        });
}

void TcpLink::disconnect()
{
    // Queues are emptied here as well because closeWith returns early when the link is already
    // closed.
    impl_->dropQueues();
    impl_->closeWith("", true);
}

void TcpLink::setUserData(long value) { impl_->userData = value; }

long TcpLink::userData() const { return impl_->userData; }

}  // namespace platform
