/*
 * Assembles the simulator. The HTTP server and request log always exist, while the classroom TCP
 * peer and UDP gateway peer are made only when their ports are not negative; both peers write to
 * the same log through hooks. start() opens the log, then the server, then the peers, and undoes
 * its work when a step fails. stop() takes down the peers first, so no hook writes to a closed
 * log.
 */
#include "SchoolSim.h"

#include "BuildPaths.h"

#include "ClassroomPeer.h"
#include "GatewayPeer.h"
#include "HexBytes.h"
#include "SimCampus.h"
#include "SimMessages.h"
#include "SimHttpServer.h"
#include "SimRequestLog.h"

#include "platform/base/Value.h"

#include <cstdio>

namespace schoolsim {

std::string defaultDataDir() { return SCHOOL_SIM_DATA_DIR; }

std::string defaultGeneratedDir() { return SCHOOL_SIM_GENERATED_DIR; }

// log_ is declared before http_, so it already exists when its pointer goes to the server.
SchoolSim::SchoolSim(SchoolSimOptions options)
    : options_(std::move(options)),
      log_(std::make_unique<SimRequestLog>()),
      http_(std::make_unique<SimHttpServer>(options_.dataDir, options_.generatedDir, log_.get()))
{
}

SchoolSim::~SchoolSim() { stop(); }

namespace {
// Returns false so a caller can report and fail in one return statement.
bool reportFailure(const char* what, int port, const std::string& error)
{
    std::fprintf(stderr, "school-sim: cannot start the %s on port %d: %s\n", what, port, error.c_str());
    return false;
}
}  // namespace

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
    // stop() also takes down a classroom peer that started before the gateway failed, then the
    // server and the log.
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
bool SchoolSim::startPeers()
{
    // Set before any peer starts, so the first replies already follow the options.
    http_->campus().setNoLessonUnderWay(options_.noLessonUnderWay);
    http_->messages().setSampleBatch(options_.sampleMessages);
    std::string error;
    if (options_.classroomPort >= 0) {
        classroom_ = std::make_unique<ClassroomPeer>(static_cast<uint16_t>(options_.classroomPort), options_.host);
        SimRequestLog* log = log_.get();
        classroom_->setMessageHook([log](const ClassroomMessage& message) {
            log->write("classroom", platform::Value::dict({{"connection", message.connection},
                                                           {"piece", kindName(message.kind)},
                                                           {"bytes", hexBytes(message.bytes)}}));
        });
        if (!classroom_->start(&error)) return reportFailure("classroom peer", options_.classroomPort, error);
        // With port 0 a free port was bound; the campus gets the real one so the lesson under way
        // names it.
        http_->campus().setClassroomPort(classroom_->port());
    }
    if (options_.gatewayPort >= 0) {
        gateway_ = std::make_unique<GatewayPeer>(static_cast<uint16_t>(options_.gatewayPort), options_.host);
        SimRequestLog* log = log_.get();
        gateway_->setDatagramHook([log](const GatewayDatagram& datagram) {
            log->write("datagram", platform::Value::dict({{"from", datagram.host + ":" + std::to_string(datagram.port)},
                                                          {"bytes", hexBytes(datagram.bytes)}}));
        });
        if (!gateway_->start(&error)) return reportFailure("gateway peer", options_.gatewayPort, error);
    }
    return true;
}

void SchoolSim::stopPeers()
{
    if (classroom_) classroom_->stop();
    if (gateway_) gateway_->stop();
}

// Null when the option's port was -1.
ClassroomPeer* SchoolSim::classroom() { return classroom_.get(); }
GatewayPeer* SchoolSim::gateway() { return gateway_.get(); }

SimHttpServer& SchoolSim::http() { return *http_; }
SimRequestLog& SchoolSim::requestLog() { return *log_; }
std::string SchoolSim::baseUrl() const { return http_->baseUrl(); }

}  // namespace schoolsim
