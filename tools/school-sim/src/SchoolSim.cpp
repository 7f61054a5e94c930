#include "SchoolSim.h"

#include "SimHttpServer.h"
#include "SimRequestLog.h"

#include <cstdio>

namespace schoolsim {

SchoolSim::SchoolSim(SchoolSimOptions options)
    : options_(std::move(options)),
      log_(std::make_unique<SimRequestLog>()),
      http_(std::make_unique<SimHttpServer>(options_.dataDir, log_.get()))
{
}

SchoolSim::~SchoolSim() { stop(); }

bool SchoolSim::start()
{
    if (!options_.requestLogPath.empty() && !log_->open(options_.requestLogPath)) {
        std::fprintf(stderr, "school-sim: cannot write the request log %s\n", options_.requestLogPath.c_str());
        return false;
    }
    if (!http_->start(options_.host, options_.httpPort)) {
        std::fprintf(stderr, "school-sim: cannot listen on %s:%d\n", options_.host.c_str(), options_.httpPort);
        log_->close();
        return false;
    }
    if (!startPeers()) {
        stop();
        return false;
    }
    return true;
}

void SchoolSim::stop()
{
    stopPeers();
    http_->stop();
    log_->close();
}

// The classroom peers (the TCP link's peer and the UDP gateway) start here, each a class of
// its own sharing the request log; the HTTP server is already up when they start.
bool SchoolSim::startPeers() { return true; }

void SchoolSim::stopPeers() {}

SimHttpServer& SchoolSim::http() { return *http_; }
SimRequestLog& SchoolSim::requestLog() { return *log_; }
std::string SchoolSim::baseUrl() const { return http_->baseUrl(); }

}  // namespace schoolsim
