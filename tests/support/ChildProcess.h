#pragma once

#include "support/HangGuard.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// A program a test runs as a user would, its standard output and error read together. It is
// killed, if still running, when this goes.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // Reads output until a line holding the text has come; false when the output ended or the
    // guard (against hangs) ran out first.
    [[nodiscard]] bool waitForLine(std::string_view text, std::chrono::milliseconds guard = hangGuard(std::chrono::seconds(60)));
    // Keeps reading output for the span, so that the program never stalls on a full pipe
    // meanwhile; returns early when the output ends.
    void readFor(std::chrono::milliseconds span);
    void signal(int signalNumber);
    // The wait status once the program has ended; nothing when the guard ran out first.
    std::optional<int> waitForEnd(std::chrono::milliseconds guard = hangGuard(std::chrono::seconds(60)));
    // All output read so far.
    const std::string& output() const { return output_; }

private:
    // Reads what is there within the time left; false at the end of the output.
    bool readSome(std::chrono::steady_clock::time_point deadline);

    pid_t pid_ = -1;
    int out_ = -1;
    std::string output_;
    size_t scanned_ = 0;
    std::optional<int> status_;
};
