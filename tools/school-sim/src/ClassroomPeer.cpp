/*
 * Runs the classroom peer's TCP server on one asio io_context driven by a thread of its own. Each
 * accepted connection reads continuously into its own buffer and parser, and each read is recorded
 * as a raw chunk and as the pieces it completes. Those records and the connection counts sit
 * behind one mutex so the public accessors can copy them from any thread, and each change wakes
 * PeerSignal for waitFor. Sends and closes are posted onto the peer thread, queued per connection
 * and written one at a time until stop() joins the thread.
 */
#include "ClassroomPeer.h"

#include "ClassroomStreamParser.h"
#include "PeerSignal.h"

#include <asio.hpp>

#include <array>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace schoolsim {

using asio::ip::tcp;

struct ClassroomPeer::Impl {
    // Held by shared_ptr: each pending read or write handler keeps a copy, so a connection
    // outlives its removal from connections until those handlers finish.
    struct Connection {
        Connection(int number, tcp::socket s) : id(number), socket(std::move(s)) {}
        int id;
        tcp::socket socket;
        ClassroomStreamParser parser;
        std::array<char, 64 * 1024> buffer{};
        std::deque<std::optional<std::string>> outbox;   // an empty entry closes the connection
        // At most one async_write is in flight per connection, which keeps queued sends in order.
        bool writing = false;
        bool open = true;
    };

    std::string address;
    uint16_t requestedPort;
    // The port actually bound, read after bind; it differs from requestedPort when that was 0.
    uint16_t boundPort = 0;
    MessageHook hook;

    asio::io_context io;
    // Keeps io.run() from returning while nothing is pending; stop() resets it so the thread can
    // end.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    tcp::acceptor acceptor{io};
    std::thread thread;
    bool running = false;
    std::vector<std::shared_ptr<Connection>> connections;   // peer thread only

    mutable std::mutex mutex;   // guards the records below
    std::vector<ClassroomChunk> chunks;
    std::vector<ClassroomMessage> messages;
    std::string received;
    // Never reset by clearRecords(), so connection numbers keep counting and openCount() stays
    // accepted minus closed.
    int accepted = 0;
    int closed = 0;
    PeerSignal signal;

    Impl(uint16_t port, std::string host) : address(std::move(host)), requestedPort(port) {}

    void acceptNext();
    void readNext(const std::shared_ptr<Connection>& connection);
    void record(Connection& connection, std::string_view bytes);
    void finish(const std::shared_ptr<Connection>& connection);
    void enqueue(const std::shared_ptr<Connection>& connection, std::optional<std::string> item);
    void writeNext(const std::shared_ptr<Connection>& connection);
    void publish(std::vector<ClassroomMessage> pieces, int connection);
};

void ClassroomPeer::Impl::acceptNext()
{
    acceptor.async_accept([this](const asio::error_code& error, tcp::socket socket) {
        // Cancelled by stop() or the acceptor closed: the accept chain ends here without
        // re-arming.
        if (error == asio::error::operation_aborted || !acceptor.is_open()) return;
        if (!error) {
            asio::error_code ignored;
            // Turns off Nagle's delay so small sends leave at once; a failure to set it is
            // ignored.
            socket.set_option(tcp::no_delay(true), ignored);
            int number;
            {
                std::lock_guard lock(mutex);
                // Numbered under the mutex because acceptedCount() reads the counter from other
                // threads; the first connection gets 1.
                number = ++accepted;
            }
            auto connection = std::make_shared<Connection>(number, std::move(socket));
            connections.push_back(connection);
            signal.changed();
            readNext(connection);
        }
        // Re-armed after every attempt, so one failed accept does not stop the listener.
        acceptNext();
    });
}

void ClassroomPeer::Impl::readNext(const std::shared_ptr<Connection>& connection)
{
    connection->socket.async_read_some(asio::buffer(connection->buffer),
                                       [this, connection](const asio::error_code& error, size_t count) {
                                           // Any error, end of stream included, closes the
                                           // connection through finish().
                                           if (error) return finish(connection);
                                           record(*connection, std::string_view(connection->buffer.data(), count));
                                           readNext(connection);
                                       });
}

void ClassroomPeer::Impl::record(Connection& connection, std::string_view bytes)
{
    // The parser is touched only on the peer thread, so it runs outside the lock.
    auto pieces = connection.parser.feed(bytes);
    {
        std::lock_guard lock(mutex);
        chunks.push_back({connection.id, std::string(bytes)});
        received.append(bytes);
    }
    publish(std::move(pieces), connection.id);
}

void ClassroomPeer::Impl::publish(std::vector<ClassroomMessage> pieces, int connection)
{
    for (auto& piece : pieces) piece.connection = connection;
    // Logged before it shows, so that a test which has seen it finds it in the log.
    if (hook)
        for (const auto& piece : pieces) hook(piece);
    {
        std::lock_guard lock(mutex);
        messages.insert(messages.end(), pieces.begin(), pieces.end());
    }
    signal.changed();
}

void ClassroomPeer::Impl::finish(const std::shared_ptr<Connection>& connection)
{
    // finish() can be reached from a read error, a write error, a queued close and stop(); the
    // flag makes each connection count as closed once and publish its leftovers once.
    if (!connection->open) return;
    connection->open = false;
    asio::error_code ignored;
    connection->socket.close(ignored);
    std::erase(connections, connection);
    {
        std::lock_guard lock(mutex);
        ++closed;
    }
    // Whatever the parser still held becomes a final keep-alive line, an unfinished piece, or
    // both.
    publish(connection->parser.finish(), connection->id);
}

void ClassroomPeer::Impl::enqueue(const std::shared_ptr<Connection>& connection, std::optional<std::string> item)
{
    connection->outbox.push_back(std::move(item));
    writeNext(connection);
}

void ClassroomPeer::Impl::writeNext(const std::shared_ptr<Connection>& connection)
{
    // A write in flight calls writeNext() again when it completes, so returning here drops nothing
    // from the outbox.
    if (connection->writing || connection->outbox.empty() || !connection->open) return;
    // An empty entry closes the connection; anything queued after it stays unsent because open is
    // false from then on.
    if (!connection->outbox.front()) {
        asio::error_code ignored;
        connection->socket.shutdown(tcp::socket::shutdown_both, ignored);
        return finish(connection);
    }
    connection->writing = true;
    // Moved into a shared_ptr the handler captures, so the buffer lives until async_write
    // completes.
    auto bytes = std::make_shared<std::string>(std::move(*connection->outbox.front()));
    connection->outbox.pop_front();
    asio::async_write(connection->socket, asio::buffer(*bytes),
                      [this, connection, bytes](const asio::error_code& error, size_t) {
                          connection->writing = false;
                          if (error) return finish(connection);
                          writeNext(connection);
                      });
}

ClassroomPeer::ClassroomPeer(uint16_t port, std::string address)
    : impl_(std::make_shared<Impl>(port, std::move(address)))
{
}

ClassroomPeer::~ClassroomPeer() { stop(); }

void ClassroomPeer::setMessageHook(MessageHook hook) { impl_->hook = std::move(hook); }

bool ClassroomPeer::start(std::string* error)
{
    if (impl_->running) return true;
    asio::error_code ec;
    auto host = asio::ip::make_address(impl_->address, ec);
    tcp::endpoint endpoint(host, impl_->requestedPort);
    // Each step runs only if the ones before succeeded, so ec holds the first failure.
    if (!ec) impl_->acceptor.open(endpoint.protocol(), ec);
    if (!ec) impl_->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) impl_->acceptor.bind(endpoint, ec);
    if (!ec) impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        if (error) *error = "classroom peer on " + impl_->address + ":" + std::to_string(impl_->requestedPort) +
                            ": " + ec.message();
        asio::error_code ignored;
        impl_->acceptor.close(ignored);
        return false;
    }
    impl_->boundPort = impl_->acceptor.local_endpoint().port();
    // The first accept is queued before the thread starts; restart() is needed because an
    // io_context whose run() has returned stays stopped.
    impl_->acceptNext();
    impl_->io.restart();
    impl_->work.emplace(impl_->io.get_executor());
    impl_->running = true;
    // The thread uses the raw Impl pointer; stop(), which the destructor also calls, joins the
    // thread before impl_ is released.
    impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
    return true;
}

void ClassroomPeer::stop()
{
    if (!impl_->running) return;
    impl_->running = false;
    // The acceptor and connections belong to the peer thread, so closing them is posted there;
    // finish() erases from connections, hence the loop over a copy.
    asio::post(impl_->io, [impl = impl_.get()] {
        asio::error_code ignored;
        impl->acceptor.close(ignored);
        for (auto& connection : std::vector(impl->connections)) impl->finish(connection);
    });
    // Dropping the guard after the post lets run() return once the close handler and the handlers
    // it cancels have run.
    impl_->work.reset();
    impl_->thread.join();
}

uint16_t ClassroomPeer::port() const { return impl_->boundPort; }

const std::string& ClassroomPeer::address() const { return impl_->address; }

std::vector<ClassroomChunk> ClassroomPeer::chunks() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->chunks;
}

std::string ClassroomPeer::receivedBytes() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->received;
}

std::vector<ClassroomMessage> ClassroomPeer::messages() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->messages;
}

int ClassroomPeer::acceptedCount() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->accepted;
}

int ClassroomPeer::closedCount() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->closed;
}

int ClassroomPeer::openCount() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->accepted - impl_->closed;
}

void ClassroomPeer::clearRecords()
{
    std::lock_guard lock(impl_->mutex);
    impl_->chunks.clear();
    impl_->messages.clear();
    impl_->received.clear();
}

bool ClassroomPeer::send(std::string bytes)
{
    // True means queued, not delivered: if the connection closes before the posted work runs, the
    // bytes go to an older open connection or nowhere.
    if (!impl_->running || openCount() == 0) return false;
    asio::post(impl_->io, [impl = impl_.get(), bytes = std::move(bytes)]() mutable {
        // Accepts append to connections and finish() erases from it, so back() is the newest
        // connection still open.
        if (!impl->connections.empty()) impl->enqueue(impl->connections.back(), std::move(bytes));
    });
    return true;
}

bool ClassroomPeer::sendMessage(std::string_view text)
{
    std::string bytes(text);
    bytes.append(ClassroomStreamParser::kDelimiter);
    return send(std::move(bytes));
}

void ClassroomPeer::dropConnections()
{
    if (!impl_->running) return;
    asio::post(impl_->io, [impl = impl_.get()] {
        // The close is queued, not immediate: dropConnections() returns before any connection has
        // closed.
        for (auto& connection : std::vector(impl->connections)) impl->enqueue(connection, std::nullopt);
    });
}

bool ClassroomPeer::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const
{
    return impl_->signal.waitFor(condition, timeout);
}

}  // namespace schoolsim
