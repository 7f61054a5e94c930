#pragma once

#include "SimRequest.h"
#include "SimScript.h"
#include "platform/base/RunLoop.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace schoolsim {

class SimCampus;
class SimMessages;
class SimRequestLog;

// The simulator's HTTP side: the platform host, the school server, the media service and
// static files, all on one loopback port. Replies come from the data folder (SimFixtures)
// unless a test scripted the path. Every request is recorded before it is answered.
// Scripting and reading the record are safe from any thread.
class SimHttpServer {
public:
    SimHttpServer(std::string dataDir, std::string generatedDir, SimRequestLog* log);
    ~SimHttpServer();
    SimHttpServer(const SimHttpServer&) = delete;
    SimHttpServer& operator=(const SimHttpServer&) = delete;

    // Binds host:port (0: a port the system chooses) and serves on threads of its own.
    bool start(const std::string& host, int port);
    // Stalled and delayed requests end without a reply; open connections are closed.
    void stop();
    bool isRunning() const;
    int port() const;
    // "http://127.0.0.1:PORT/"
    std::string baseUrl() const;

    // Paths are given as clients write them after the base ("app/x/y.action"); leading "/"s
    // and the query do not count.
    void script(const std::string& path, SimScript script);
    void clearScripts();
    // Every stalled request goes on (with its script's answer).
    void releaseStalls();
    size_t stalledCount() const;
    // Requests to one path held stalled now.
    size_t stalledCount(const std::string& path) const;

    std::vector<SimRequest> requests() const;
    std::vector<SimRequest> requestsTo(const std::string& path) const;
    size_t requestCount() const;
    // Waits (real time) until at least n requests have arrived; the time only stops a hang.
    bool waitForRequests(size_t n, std::chrono::milliseconds timeout = platform::RunLoop::defaultGuard()) const;
    void clearRequests();
    // Connections accepted so far.
    size_t connectionCount() const;

    // The sample school's rooms and roll calls, and its lesson under way.
    SimCampus& campus();
    // The sample school's chats.
    SimMessages& messages();

    static std::string normalizedPath(std::string_view path);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace schoolsim
