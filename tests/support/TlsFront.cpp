/*
 * Ends TLS for a loopback HTTPS front and relays plain bytes to a local HTTP port. The constructor
 * loads the certificate and key, listens on a free loopback port and starts serve(). serve()
 * accepts connections and gives each its own relay thread. relay() opens a plain connection per
 * client, then does the handshake and both byte directions in one non-blocking loop. The
 * destructor sets stopping_, which every loop checks at least every kPollMs.
 */
#include "support/TlsFront.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

// Bytes held for a side that does not read, before the other side is read no more.
constexpr size_t kMostHeld = 256 << 10;
// How often a waiting thread looks whether the front stops.
constexpr int kPollMs = 20;

// With *port 0, listens on a free loopback port and writes the chosen port back. Otherwise it
// connects to that port. Returns -1 on any failure, with the socket closed.
int loopbackSocket(int* port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(*port));
    socklen_t length = sizeof address;
    const bool listening = *port == 0;
    // getsockname is what learns the port the kernel picked for the bind to port 0.
    if (fd < 0 || (listening ? ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                                   ::listen(fd, 16) != 0 ||
                                   ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0
                             : ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    if (listening) *port = ntohs(address.sin_port);
    return fd;
}

void nonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Whether a TLS call that did not finish may be tried again once its socket is ready.
bool mayRetry(SSL* ssl, int result)
{
    const int error = SSL_get_error(ssl, result);
    // WANT_READ or WANT_WRITE means only that the socket was not ready; any other error is final.
    return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE;
}

}  // namespace

TlsFront::TlsFront(const std::string& certificate, const std::string& key, int plainPort) : plainPort_(plainPort)
{
    context_ = SSL_CTX_new(TLS_server_method());
    // Any failure returns with port_ still 0, so started() is false and no thread runs.
    if (!context_ || SSL_CTX_use_certificate_file(context_, certificate.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(context_, key.c_str(), SSL_FILETYPE_PEM) != 1)
        return;
    // Partial writes let SSL_write accept part of toClient. A moving buffer is needed because
    // toClient is erased, and may move, between retries of the same write.
    SSL_CTX_set_mode(context_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    int port = 0;
    listener_ = loopbackSocket(&port);
    if (listener_ < 0) return;
    port_ = port;
    thread_ = std::thread([this] { serve(); });
}

TlsFront::~TlsFront()
{
    // serve() and every relay loop stop within about kPollMs. thread_ is joined before
    // connections_ so that no thread is added while the vector is walked.
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    for (std::thread& connection : connections_) connection.join();
    if (listener_ >= 0) ::close(listener_);
    SSL_CTX_free(context_);
}

std::string TlsFront::baseUrl() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

void TlsFront::serve()
{
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        // The short timeout is what lets the loop see stopping_.
        if (::poll(&waiting, 1, kPollMs) <= 0) continue;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        std::lock_guard lock(mutex_);
        connections_.emplace_back([this, client] {
            relay(client);
            ::close(client);
        });
    }
}

// The handshake, then the bytes both ways until either side closes or the front stops.
void TlsFront::relay(int client)
{
    // Connects to the plain server before the handshake. If that fails, the client is closed with
    // no TLS at all.
    int port = plainPort_;
    const int plain = loopbackSocket(&port);
    SSL* ssl = plain >= 0 ? SSL_new(context_) : nullptr;
    if (!ssl || SSL_set_fd(ssl, client) != 1) {
        if (plain >= 0) ::close(plain);
        SSL_free(ssl);
        return;
    }
    // Non-blocking sockets let one thread serve both directions without stalling on either.
    nonBlocking(client);
    nonBlocking(plain);
    bool shaken = false, clientOpen = true, plainOpen = true;
    std::string toPlain, toClient;
    char buffer[16384];
    // Runs while each side is still open or still has bytes waiting for it. For example, once the
    // plain server closes, the loop ends as soon as toClient is drained.
    while (!stopping_ && (clientOpen || !toPlain.empty()) && (plainOpen || !toClient.empty())) {
        if (!shaken) {
            const int result = SSL_accept(ssl);
            // The handshake is retried on each pass until it completes; a final error ends the
            // relay.
            if (result != 1 && !mayRetry(ssl, result)) break;
            shaken = result == 1;
        }
        if (shaken) {
            // Reads until the socket would block or kMostHeld is reached. Any other result (close
            // or error) marks the client closed.
            while (clientOpen && toPlain.size() < kMostHeld) {
                const int n = SSL_read(ssl, buffer, sizeof buffer);
                if (n > 0) {
                    toPlain.append(buffer, static_cast<size_t>(n));
                    continue;
                }
                clientOpen = mayRetry(ssl, n);
                break;
            }
            while (plainOpen && toClient.size() < kMostHeld) {
                const ssize_t n = ::recv(plain, buffer, sizeof buffer, 0);
                if (n > 0) {
                    toClient.append(buffer, static_cast<size_t>(n));
                    continue;
                }
                // recv returning 0 is end of stream; only EAGAIN or EWOULDBLOCK keeps the side
                // open.
                plainOpen = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
                break;
            }
            if (!toPlain.empty()) {
                // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE,
                // which ends the relay.
                const ssize_t n = ::send(plain, toPlain.data(), toPlain.size(), MSG_NOSIGNAL);
                if (n > 0) toPlain.erase(0, static_cast<size_t>(n));
                else if (!(errno == EAGAIN || errno == EWOULDBLOCK)) break;
            }
            if (!toClient.empty()) {
                const int n = SSL_write(ssl, toClient.data(), static_cast<int>(toClient.size()));
                if (n > 0) toClient.erase(0, static_cast<size_t>(n));
                else if (!mayRetry(ssl, n)) break;
            }
        }
        // Each side is listened to while what it sends can be held.
        pollfd ready[2] = {{client, 0, 0}, {plain, 0, 0}};
        // Until the handshake is done, the client is watched for both reading and writing, since
        // SSL_accept may want either.
        if (toPlain.size() < kMostHeld || !shaken) ready[0].events |= POLLIN;
        if (!toClient.empty() || !shaken) ready[0].events |= POLLOUT;
        if (toClient.size() < kMostHeld) ready[1].events |= POLLIN;
        if (!toPlain.empty()) ready[1].events |= POLLOUT;
        ::poll(ready, 2, kPollMs);
    }
    // Sends the TLS close notice only on a connection whose handshake completed.
    if (shaken) SSL_shutdown(ssl);
    SSL_free(ssl);
    ::close(plain);
}
