#pragma once

#include <cstdio>
#include <mutex>
#include <string>

namespace platform {
class Value;
}

namespace schoolsim {

// The request log of a simulator run: one JSON object per line, starting with "time" and
// "kind", written as things arrive so a run can be checked from outside. Every peer of the
// simulator (HTTP, classroom link, gateway) writes to the same log; safe from any thread.
class SimRequestLog {
public:
    SimRequestLog() = default;
    SimRequestLog(const SimRequestLog&) = delete;
    SimRequestLog& operator=(const SimRequestLog&) = delete;
    ~SimRequestLog();

    // Starts a new log file (replacing an old one); false when it cannot be written.
    bool open(const std::string& path);
    void close();
    bool isOpen() const;

    // Writes {"time": now, "kind": kind, ...entries of record} as one line.
    void write(const std::string& kind, const platform::Value& record);

    // "2024-05-01T08:00:00.123Z"
    static std::string timestampNow();

private:
    mutable std::mutex mutex_;
    std::FILE* file_ = nullptr;
};

}  // namespace schoolsim
