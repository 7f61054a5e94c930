#pragma once

#include <memory>
#include <string>

namespace schoolsim {

class ClassroomPeer;
class GatewayPeer;
class SimHttpServer;
class SimRequestLog;

// The sample school's data folder and the build's generated files, in this checkout.
std::string defaultDataDir();
std::string defaultGeneratedDir();

struct SchoolSimOptions {
    // Loopback only: the simulator never listens on another address.
    std::string host = "127.0.0.1";
    int httpPort = 0;   // 0: a free port chosen by the system
    std::string dataDir = defaultDataDir();
    // What the build generates for "files/" (empty: nothing beyond the data folder).
    std::string generatedDir = defaultGeneratedDir();
    std::string requestLogPath;   // empty: no log file
    // The classroom's TCP peer and UDP gateway: -1 leaves them out, 0 takes a free port.
    int classroomPort = -1;
    int gatewayPort = -1;
    // The lesson-under-way request answers no lesson (`courseSchedId` "0"): the cast opens the
    // classroom chooser.
    bool noLessonUnderWay = false;
    // Each user's first poll brings the sample chats (the program's default; tests ask for it).
    bool sampleMessages = false;
};

// The simulated peers of the teacher client in one object: the HTTP server (platform host,
// school server, media service, static files) and, beside it, the classroom peers. Tests
// start one on free ports; the school-sim program runs one for the demo.
class SchoolSim {
public:
    explicit SchoolSim(SchoolSimOptions options = {});
    ~SchoolSim();
    SchoolSim(const SchoolSim&) = delete;
    SchoolSim& operator=(const SchoolSim&) = delete;

    // Opens the request log and starts every peer; false (with nothing left running) when
    // one of them cannot start.
    bool start();
    void stop();

    SimHttpServer& http();
    SimRequestLog& requestLog();
    // Present only when their ports were given.
    ClassroomPeer* classroom();
    GatewayPeer* gateway();
    const SchoolSimOptions& options() const { return options_; }
    // The HTTP server's own address, "http://127.0.0.1:PORT/".
    std::string baseUrl() const;

private:
    bool startPeers();
    void stopPeers();

    SchoolSimOptions options_;
    std::unique_ptr<SimRequestLog> log_;
    std::unique_ptr<SimHttpServer> http_;
    std::unique_ptr<ClassroomPeer> classroom_;
    std::unique_ptr<GatewayPeer> gateway_;
};

}  // namespace schoolsim
