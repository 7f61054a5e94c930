// school-sim: serves the sample school on loopback for the demo and for checks from outside.

#include "ClassroomPeer.h"
#include "GatewayPeer.h"
#include "SchoolSim.h"
#include "SimHttpServer.h"

#include "BuildPaths.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Prints the options with their defaults; the two default directories come from the build's
// SCHOOL_SIM_DATA_DIR and SCHOOL_SIM_GENERATED_DIR.
void printUsage()
{
    std::printf(
        "usage: school-sim [--port N] [--data DIR] [--generated DIR] [--request-log FILE] [--classroom-port N] [--gateway-port N] [--no-lesson]\n"
        "  --port N            HTTP port on 127.0.0.1 (default 8600; 0 lets the system choose)\n"
        "  --data DIR          the sample school's data folder (default %s)\n"
        "  --generated DIR     the files the build made, served under files/ (default %s)\n"
        "  --request-log FILE  write every request, classroom message and datagram received as one JSON line\n"
        "  --classroom-port N  also run the classroom's TCP peer on N (0: a free port)\n"
        "  --gateway-port N    also run the classroom gateway's UDP peer on N (0: a free port)\n"
        "  --no-lesson         no lesson under way: the screen-cast button opens the classroom chooser\n"
        "Runs until interrupted (SIGINT or SIGTERM).\n",
        SCHOOL_SIM_DATA_DIR, SCHOOL_SIM_GENERATED_DIR);
}

// Accepts only a whole decimal number from 0 to 65535: "", "80a" and "-1" are refused, and 0
// passes through as the request for a free port.
bool parsePort(const char* text, int& port)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 65535) return false;
    port = static_cast<int>(value);
    return true;
}

// Fills the options from the command line; false (after a message) on a bad argument.
bool parseArguments(int argc, char** argv, schoolsim::SchoolSimOptions& options, bool& helpOnly)
{
    // An option that takes a value consumes the next argument with ++i; such an option given last,
    // with nothing after it, falls through to the incomplete-argument branch.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        // Help is only noted here, so the remaining arguments are still checked and a bad one
        // still fails with status 2 instead of printing help.
        if (arg == "--help" || arg == "-h") {
            helpOnly = true;
        } else if (arg == "--port" && hasValue) {
            if (!parsePort(argv[++i], options.httpPort)) {
                std::fprintf(stderr, "school-sim: bad port %s\n", argv[i]);
                return false;
            }
        } else if ((arg == "--classroom-port" || arg == "--gateway-port") && hasValue) {
            // Both options share one parse path and write through a reference to whichever field
            // the option's name picks.
            int& port = arg == "--classroom-port" ? options.classroomPort : options.gatewayPort;
            if (!parsePort(argv[++i], port)) {
                std::fprintf(stderr, "school-sim: bad port %s\n", argv[i]);
                return false;
            }
        } else if (arg == "--no-lesson") {
            options.noLessonUnderWay = true;
        } else if (arg == "--data" && hasValue) {
            options.dataDir = argv[++i];
        } else if (arg == "--generated" && hasValue) {
            options.generatedDir = argv[++i];
        } else if (arg == "--request-log" && hasValue) {
            options.requestLogPath = argv[++i];
        } else {
            std::fprintf(stderr, "school-sim: unknown or incomplete argument %s\n", arg.c_str());
            printUsage();
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    schoolsim::SchoolSimOptions options;
    // Sets the 8600 default the usage text promises and turns sample messages on, before the
    // command line may override the port.
    options.httpPort = 8600;
    options.sampleMessages = true;
    bool helpOnly = false;
    // Status 2 marks a usage error, kept apart from the 1 returned when the simulator fails to
    // start.
    if (!parseArguments(argc, argv, options, helpOnly)) return 2;
    if (helpOnly) {
        printUsage();
        return 0;
    }

    // Block the stop signals before any thread starts, so they all inherit the mask and the
    // signals wait for sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    schoolsim::SchoolSim sim(options);
    if (!sim.start()) return 1;
    std::printf("school-sim: serving %s from %s\n", sim.baseUrl().c_str(), options.dataDir.c_str());
    if (sim.classroom()) std::printf("school-sim: classroom peer on TCP port %u\n", sim.classroom()->port());
    if (sim.gateway()) std::printf("school-sim: gateway peer on UDP port %u\n", sim.gateway()->port());
    // Flushed at once because standard output into a pipe is fully buffered, and whoever reads the
    // ports would otherwise see nothing until exit.
    std::fflush(stdout);

    int received = 0;
    // Waits until one of the blocked stop signals is pending and stores its number; only SIGINT
    // and SIGTERM are in the set, so anything not SIGINT is SIGTERM.
    sigwait(&stopSignals, &received);
    std::printf("school-sim: stopping (%s)\n", received == SIGINT ? "SIGINT" : "SIGTERM");
    // Stops the simulator's servers before the process exits with status 0.
    sim.stop();
    return 0;
}
