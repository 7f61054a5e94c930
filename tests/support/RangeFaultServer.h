#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A loopback HTTP server of one file that gets byte ranges wrong, a connection a thread:
// - IgnoresRanges answers every request with the whole file (200, no Accept-Ranges), so a
//   client can read on but never go back;
// - WrongRangeBytes announces ranges (Accept-Ranges, 206 with the asked Content-Range) but
//   sends the file's first bytes for any range not starting at 0;
// - InterimAnswers answers ranges rightly, each reply after an interim answer (103 Early Hints).
class RangeFaultServer {
public:
    enum class Fault { IgnoresRanges, WrongRangeBytes, InterimAnswers };

    RangeFaultServer(const std::string& file, Fault fault);
    ~RangeFaultServer();
    RangeFaultServer(const RangeFaultServer&) = delete;
    RangeFaultServer& operator=(const RangeFaultServer&) = delete;

    // "http://127.0.0.1:<port>/<the file's name>".
    std::string url() const;
    // Requests that asked for a range not starting at 0.
    int laterRanges() const { return laterRanges_; }
    // Requests answered or being answered.
    int requests() const { return requests_; }

private:
    void serve();
    void answer(int connection);

    std::string body_;
    std::string name_;
    Fault fault_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> laterRanges_{0};
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::vector<std::thread> connections_;   // guarded by mutex_
    std::thread thread_;
};
