#include "platform/base/AppPaths.h"
#include "platform/base/AppSettings.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"

#include <asio.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Options {
    std::string dataDir;
    std::string platformHost;
};

void printUsage()
{
    std::printf(
        "usage: teacher-client [--data-dir DIR] [--platform-host URL]\n"
        "  --data-dir DIR        user defaults, Documents and Caches (default: $XDG_DATA_HOME/teacher-client)\n"
        "  --platform-host URL   the platform host (default: $TEACHER_PLATFORM_HOST or http://127.0.0.1:8600/)\n"
        "  --help                this text\n"
        "  --version             the version\n");
}

bool parseOptions(int argc, char** argv, Options& options, int& exitCode)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto takeValue = [&](std::string& into) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "teacher-client: %s needs a value\n", arg.c_str());
                return false;
            }
            into = argv[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            printUsage();
            exitCode = 0;
            return false;
        }
        if (arg == "--version") {
            std::printf("teacher-client %s\n", TEACHER_VERSION);
            exitCode = 0;
            return false;
        }
        if (arg == "--data-dir") {
            if (!takeValue(options.dataDir)) return exitCode = 2, false;
        } else if (arg == "--platform-host") {
            if (!takeValue(options.platformHost)) return exitCode = 2, false;
        } else {
            std::fprintf(stderr, "teacher-client: unknown option %s\n", arg.c_str());
            printUsage();
            exitCode = 2;
            return false;
        }
    }
    return true;
}

// The data folder and the platform host, before anything reads them.
bool applyOptions(const Options& options)
{
    std::string dataDir = options.dataDir.empty() ? platform::AppPaths::defaultDataDir() : options.dataDir;
    std::string error;
    if (!platform::AppPaths::configure(dataDir, &error)) {
        std::fprintf(stderr, "teacher-client: cannot use the data folder %s: %s\n", dataDir.c_str(), error.c_str());
        return false;
    }
    if (!platform::AppSettings::configurePlatformHost(options.platformHost, &error)) {
        std::fprintf(stderr, "teacher-client: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    int exitCode = 0;
    if (!parseOptions(argc, argv, options, exitCode)) return exitCode;
    if (!applyOptions(options)) return 1;
    platform::setDebugLogEnabled(true);

    platform::RunLoop& loop = platform::RunLoop::main();
    loop.reset(false);
    // The signals are waited for on the loop itself: a plain signal handler may not touch it.
    asio::signal_set signals(loop.io(), SIGINT, SIGTERM);
    signals.async_wait([&loop](const std::error_code& ec, int signalNumber) {
        if (ec) return;
        platform::debugLog("teacher-client: signal %d, stopping", signalNumber);
        loop.stop();
    });
    platform::debugLog("teacher-client %s started (data folder %s, platform host %s)", TEACHER_VERSION,
                       platform::AppPaths::dataDir().c_str(), platform::AppSettings::platformHost().c_str());
    loop.run();
    return 0;
}
