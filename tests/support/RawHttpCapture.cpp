/*
 * Records each raw HTTP request sent to a loopback port and answers it with one fixed JSON body. A
 * single server thread accepts and answers connections one after another, so a slow client holds
 * up the next. Each request is read to the end of its Content-Length body, appended to requests_
 * under the mutex, then answered and closed. Tests read copies through requests() and pick out
 * multipart part names with partNames. The destructor sets stopping_, which the 20 ms polls check,
 * and joins the thread before closing the listener.
 */
#include "support/RawHttpCapture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace {

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The Content-Length of a request's head; 0 when it has none.
size_t contentLength(const std::string& head)
{
    const std::string key = "\r\ncontent-length:";
    // The search runs on a lowercased copy, whose offsets match the original's, so any spelling of
    // the header name is found; strtoull skips the space after the colon.
    size_t at = lowered(head).find(key);
    return at == std::string::npos ? 0 : std::strtoull(head.c_str() + at + key.size(), nullptr, 10);
}

bool sendAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into a failed send instead of a SIGPIPE; the loop
        // returns false as soon as the peer stops taking bytes.
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

RawHttpCapture::RawHttpCapture(std::string replyBody) : replyBody_(std::move(replyBody))
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets bind pick a free port, which getsockname reads back.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("RawHttpCapture: no loopback port");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

RawHttpCapture::~RawHttpCapture()
{
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

std::string RawHttpCapture::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

std::vector<std::string> RawHttpCapture::requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void RawHttpCapture::serve()
{
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, 20) <= 0) continue;
        int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0) continue;
        // Answered on this thread, so a second connection waits in the listen backlog until the
        // first is closed.
        answer(connection);
        ::close(connection);
    }
}

void RawHttpCapture::answer(int connection)
{
    std::string raw;
    size_t headEnd = std::string::npos;
    char buffer[16384];
    while (!stopping_) {
        // A request is complete once it holds the head, its blank line and Content-Length more
        // bytes: a blank line starting at 120 with Content-Length 50 needs 174 bytes. Without a
        // Content-Length the request ends at the blank line.
        if (headEnd != std::string::npos && raw.size() >= headEnd + 4 + contentLength(raw.substr(0, headEnd + 2))) break;
        pollfd waiting{connection, POLLIN, 0};
        if (::poll(&waiting, 1, 20) <= 0) continue;
        ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        // A peer that closes or fails before the request is complete leaves nothing recorded and
        // gets no answer.
        if (n <= 0) return;
        raw.append(buffer, static_cast<size_t>(n));
        if (headEnd == std::string::npos) headEnd = raw.find("\r\n\r\n");
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stored under the lock because requests() copies the list from the test's thread.
        requests_.push_back(raw);
    }
    sendAll(connection, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                            std::to_string(replyBody_.size()) + "\r\nConnection: close\r\n\r\n" + replyBody_);
}

std::vector<std::string> RawHttpCapture::partNames(const std::string& raw)
{
    std::vector<std::string> names;
    const std::string key = "\r\nContent-Disposition: form-data; name=\"";
    // The match is case-sensitive and needs exactly the spacing of the key, so name="file";
    // filename=... yields file. Each search resumes past the key just found.
    for (size_t at = raw.find(key); at != std::string::npos; at = raw.find(key, at + key.size())) {
        size_t start = at + key.size();
        names.push_back(raw.substr(start, raw.find('"', start) - start));
    }
    return names;
}
