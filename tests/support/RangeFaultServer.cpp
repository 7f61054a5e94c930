/*
 * Serves one file's bytes over loopback HTTP with a chosen range fault, for tests of a streaming
 * client. The constructor reads the whole file into memory, binds a listener on a free loopback
 * port and starts the accept thread. That thread hands each connection to a thread of its own,
 * which reads the request head, picks the status and bytes from the Range header and the fault,
 * and writes the reply. The counters are atomics that the connection threads bump and tests read.
 * The destructor raises stopping_, which every 20 ms poll loop checks, then joins the accept
 * thread before the connection threads.
 */
#include "support/RangeFaultServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// The first byte of a request's "Range: bytes=N-" header; 0 without one.
size_t rangeFaultStart(const std::string& head)
{
    // The header name is matched in a lowercased copy, which keeps every offset, and the number is
    // read from the original at the same place: "Range: bytes=400-" gives 400. The key starts with
    // CRLF, so only header lines match, and a value that does not start with a number reads as 0.
    std::string lower = head;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::string key = "\r\nrange: bytes=";
    size_t at = lower.find(key);
    return at == std::string::npos ? 0 : std::strtoull(head.c_str() + at + key.size(), nullptr, 10);
}

}  // namespace

RangeFaultServer::RangeFaultServer(const std::string& file, Fault fault) : fault_(fault)
{
    std::ifstream in(file, std::ios::binary);
    body_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An unreadable file and an empty one both throw, since either leaves nothing to serve.
    if (body_.empty()) throw std::runtime_error("RangeFaultServer: no file " + file);
    name_ = file.substr(file.find_last_of('/') + 1);
    // The address keeps port 0, so bind takes a free port and getsockname reads back which one.
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("RangeFaultServer: no loopback port");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

RangeFaultServer::~RangeFaultServer()
{
    // The accept thread is joined first, so connections_ no longer grows while it is walked below
    // without the lock.
    stopping_ = true;
    thread_.join();
    for (std::thread& connection : connections_) connection.join();
    ::close(listener_);
}

std::string RangeFaultServer::url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + name_; }

void RangeFaultServer::serve()
{
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        // The 20 ms poll lets the loop see stopping_ soon after it is set.
        if (::poll(&waiting, 1, 20) <= 0) continue;
        int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0) continue;
        std::lock_guard lock(mutex_);
        connections_.emplace_back([this, connection] {
            answer(connection);
            ::close(connection);
        });
    }
}

void RangeFaultServer::answer(int connection)
{
    std::string head;
    char buffer[4096];
    // Only the head is read, up to its blank line; a request body is never read.
    while (!stopping_ && head.find("\r\n\r\n") == std::string::npos) {
        pollfd waiting{connection, POLLIN, 0};
        if (::poll(&waiting, 1, 20) <= 0) continue;
        ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        head.append(buffer, static_cast<size_t>(n));
    }
    ++requests_;
    const size_t size = body_.size();
    // Clamped to the file's size. With a 1000-byte file, bytes=400- gives a 206 with Content-Range
    // bytes 400-999/1000 and 600 bytes, while no Range header, or bytes=0-, gives a 200 with all
    // 1000.
    const size_t start = std::min(rangeFaultStart(head), size);
    if (start > 0) ++laterRanges_;
    std::string reply;
    // The 103 and its blank line go out in the same writes as the final answer that follows it.
    if (fault_ == Fault::InterimAnswers) reply = "HTTP/1.1 103 Early Hints\r\nLink: </lesson.css>; rel=preload\r\n\r\n";
    size_t count = size;
    if (fault_ == Fault::IgnoresRanges || start == 0) {
        reply += "HTTP/1.1 200 OK\r\n";
        if (fault_ != Fault::IgnoresRanges) reply += "Accept-Ranges: bytes\r\n";
    } else {
        count = size - start;
        reply += "HTTP/1.1 206 Partial Content\r\nAccept-Ranges: bytes\r\nContent-Range: bytes " +
                std::to_string(start) + "-" + std::to_string(size - 1) + "/" + std::to_string(size) + "\r\n";
    }
    reply += "Content-Type: video/mp4\r\nContent-Length: " + std::to_string(count) + "\r\nConnection: close\r\n\r\n";
    // Only InterimAnswers sends from the asked start. WrongRangeBytes keeps its 206 headers and
    // length but takes count bytes from offset 0, so bytes=400- of 1000 gets bytes 0 to 599, and
    // IgnoresRanges sends the whole file from 0.
    reply.append(body_, fault_ == Fault::InterimAnswers ? start : 0, count);
    size_t sent = 0;
    // A client that stops reading (its buffer is full) is waited for until the server stops.
    while (!stopping_ && sent < reply.size()) {
        pollfd writable{connection, POLLOUT, 0};
        if (::poll(&writable, 1, 20) <= 0) continue;
        // MSG_NOSIGNAL makes a peer that has closed return an error here instead of raising a
        // SIGPIPE that would end the test process.
        ssize_t n = ::send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}
