#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A loopback HTTP server that keeps every request exactly as its bytes came (request line,
// headers, body) and answers each with the same JSON body, then closes. It shows what went over
// the wire where a parsing server would tidy it away, such as the order of multipart parts.
class RawHttpCapture {
public:
    explicit RawHttpCapture(std::string replyBody);
    ~RawHttpCapture();
    RawHttpCapture(const RawHttpCapture&) = delete;
    RawHttpCapture& operator=(const RawHttpCapture&) = delete;

    // "http://127.0.0.1:<port>/".
    std::string baseUrl() const;
    std::vector<std::string> requests() const;
    // The names of a raw multipart request's parts, in the order they were sent.
    static std::vector<std::string> partNames(const std::string& raw);

private:
    void serve();
    void answer(int connection);

    int listener_ = -1;
    int port_ = 0;
    std::string replyBody_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};
