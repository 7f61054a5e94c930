#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;

// A loopback https server in front of a plain http one: each connection's TLS (with the given
// certificate and key) is ended here and its bytes passed both ways to the plain server's port, so
// the plain server's scripts answer https requests too. A connection a thread.
class TlsFront {
public:
    TlsFront(const std::string& certificate, const std::string& key, int plainPort);
    ~TlsFront();
    TlsFront(const TlsFront&) = delete;
    TlsFront& operator=(const TlsFront&) = delete;

    // False when the certificate, the key or a loopback port could not be had.
    bool started() const { return port_ > 0; }
    // "https://127.0.0.1:<port>/".
    std::string baseUrl() const;

private:
    void serve();
    void relay(int client);

    SSL_CTX* context_ = nullptr;
    int plainPort_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<std::thread> connections_;  // guarded by mutex_
    std::thread thread_;
};
