/*
 * Starts the desktop teacher client. It reads the command line and applies the data folder, the
 * platform host and the simulated phone facilities (position, model, SIM, Wi-Fi, microphone,
 * pictures). It then opens a window or runs headless, picks the sound device, and posts the
 * application's launch and an optional screen script onto the main run loop. The loop runs until
 * something stops it, such as the end of a headless script or SIGINT. Afterwards the application
 * is terminated and worker threads get a short wait; if any is still busy, the process ends
 * without running destructors.
 */
#include "core/shell/AppDelegate.h"
#include "platform/base/AppPaths.h"
#include "platform/base/AppSettings.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/SerialQueue.h"
#include "platform/base/WorkerStop.h"
#include "platform/device/Application.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/Location.h"
#include "platform/device/ProcessPrivacy.h"
#include "platform/device/TerminationSignals.h"
#include "platform/device/WifiInfo.h"
#include "platform/media/audio/AudioDeviceChoice.h"
#include "platform/media/audio/AudioMixer.h"
#include "platform/media/audio/AudioSession.h"
#include "platform/render/DesktopWindow.h"
#include "platform/render/ScriptPlayer.h"
#include "platform/ui/ImagePicker.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

// Each string stays empty when its option is not given, and the code below then falls back to a
// default or skips the setting; only snapshotDir starts with a value.
struct Options {
    std::string dataDir;
    std::string platformHost;
    std::string location;
    std::string deviceModel;
    std::string simCarrier;
    std::string wifi;
    bool headless = false;
    std::string script;
    std::string snapshotDir = "snapshots";
    std::string scale;
    std::string audio;
    std::string microphone;
    std::string pictures;
};

// Goes to stdout both for --help and after an unknown option, where the error line itself goes to
// stderr.
void printUsage()
{
    std::printf(
        "usage: teacher-client [--data-dir DIR] [--platform-host URL] [--location LAT,LON]\n"
        "                      [--device-model NAME] [--sim-carrier NAME[:MNC]] [--wifi none|no-bssid|BSSID]\n"
        "                      [--headless] [--script FILE] [--snapshots DIR] [--scale N]\n"
        "                      [--audio sdl|null] [--microphone granted|denied] [--pictures DIR]\n"
        "  --data-dir DIR        user defaults, Documents and Caches (default: $XDG_DATA_HOME/teacher-client)\n"
        "  --platform-host URL   the platform host (default: $TEACHER_PLATFORM_HOST or http://127.0.0.1:8600/)\n"
        "  --location LAT,LON    the device's position in decimal degrees (default: none)\n"
        "  --device-model NAME   the device model name (default: Desktop)\n"
        "  --sim-carrier NAME[:MNC]  the SIM card's carrier and mobile network code (default: no SIM card)\n"
        "  --wifi SETTING        none (the default), no-bssid, or the BSSID of the Wi-Fi network\n"
        "  --headless            no window: the screens run without being drawn\n"
        "  --script FILE         play a screen script (tap, drag, hold, type, return, delete, wait,\n"
        "                        snapshot, signal CLASS.NAME to the screen in front; see\n"
        "                        scripts/first-use.script); headless,\n"
        "                        the program ends with it\n"
        "  --snapshots DIR       where the script's pictures go (default: ./snapshots)\n"
        "  --scale N             the window's pixels a point (default: 2 on a tall enough display)\n"
        "  --audio sdl|null      the sound card: SDL's with a window (the default), or none (the default\n"
        "                        headless; also when SDL opens no device)\n"
        "  --microphone granted|denied  the answer to the microphone permission request (default: granted)\n"
        "  --pictures DIR        the photos the image picker and the camera offer (default: the XDG\n"
        "                        pictures folder)\n"
        "  --help                this text\n"
        "  --version             the version\n");
}

// Walks argv once, left to right. A false return tells main to exit with exitCode: 0 after --help
// or --version, 2 for a missing value or an unknown option. Because options are taken in order,
// "--bogus --help" fails with 2 before --help is reached, and a repeated option keeps its last
// value.
bool parseOptions(int argc, char** argv, Options& options, int& exitCode)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Consumes the next argument as the value by advancing i, so the loop skips it; "--scale"
        // given as the last argument has nothing after it and is refused.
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
            // The comma expression sets exitCode to 2 and returns false in one statement; every
            // option that takes a value uses the same form.
            if (!takeValue(options.dataDir)) return exitCode = 2, false;
        } else if (arg == "--platform-host") {
            if (!takeValue(options.platformHost)) return exitCode = 2, false;
        } else if (arg == "--location") {
            if (!takeValue(options.location)) return exitCode = 2, false;
        } else if (arg == "--device-model") {
            if (!takeValue(options.deviceModel)) return exitCode = 2, false;
        } else if (arg == "--sim-carrier") {
            if (!takeValue(options.simCarrier)) return exitCode = 2, false;
        } else if (arg == "--wifi") {
            if (!takeValue(options.wifi)) return exitCode = 2, false;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--script") {
            if (!takeValue(options.script)) return exitCode = 2, false;
        } else if (arg == "--snapshots") {
            if (!takeValue(options.snapshotDir)) return exitCode = 2, false;
        } else if (arg == "--scale") {
            if (!takeValue(options.scale)) return exitCode = 2, false;
        } else if (arg == "--audio") {
            if (!takeValue(options.audio)) return exitCode = 2, false;
        } else if (arg == "--microphone") {
            if (!takeValue(options.microphone)) return exitCode = 2, false;
        } else if (arg == "--pictures") {
            if (!takeValue(options.pictures)) return exitCode = 2, false;
        } else {
            std::fprintf(stderr, "teacher-client: unknown option %s\n", arg.c_str());
            printUsage();
            exitCode = 2;
            return false;
        }
    }
    return true;
}

// What stands in for the phone's own facilities.
bool applyDeviceOptions(const Options& options)
{
    // The parse or configure call that fails fills error, and refuse reads it by reference when
    // printing. Settings applied before a refusal stay applied, and main then exits with 1.
    std::string error;
    auto refuse = [&](const char* option) {
        std::fprintf(stderr, "teacher-client: %s: %s\n", option, error.c_str());
        return false;
    };
    if (!options.location.empty()) {
        auto position = platform::LocationService::parse(options.location, &error);
        if (!position) return refuse("--location");
        platform::LocationService::shared().setPosition(*position);
    }
    if (!options.deviceModel.empty()) platform::DeviceInfo::setModelName(options.deviceModel);
    if (!options.simCarrier.empty()) {
        auto carrier = platform::DeviceInfo::parseCarrier(options.simCarrier, &error);
        if (!carrier) return refuse("--sim-carrier");
        platform::DeviceInfo::setSubscriberCarrier(*carrier);
    }
    if (!options.wifi.empty() && !platform::WifiInfo::configure(options.wifi, &error)) return refuse("--wifi");
    if (!options.microphone.empty() && options.microphone != "granted" && options.microphone != "denied") {
        error = "takes granted or denied";
        return refuse("--microphone");
    }
    // Runs even without --microphone, so the permission defaults to granted; only "denied"
    // withholds it.
    platform::AudioSession::setMicrophoneGranted(options.microphone != "denied");
    if (!options.pictures.empty()) platform::ImagePicker::setPicturesFolder(options.pictures);
    // --audio is only validated here; the device is chosen later in chooseAudioDevice, once main
    // knows whether a window opened.
    if (!options.audio.empty() && options.audio != "sdl" && options.audio != "null") {
        error = "takes sdl or null";
        return refuse("--audio");
    }
    return true;
}

// SDL's sound card goes with a window; headless runs, and machines where SDL opens none, get
// the null device, which plays silently at the real rate and records a tone.
void chooseAudioDevice(const Options& options, bool haveWindow)
{
    // "sdl" always wants SDL and "null" never does; with no option it is wanted exactly when a
    // window is open, so a headless run given --audio sdl still tries SDL.
    const bool wantSdl = options.audio == "sdl" || (options.audio.empty() && haveWindow);
    // useAudioDevice is called in every case. The warning only appears when SDL was wanted and not
    // obtained, since choosing the null device on purpose is no failure.
    if (!platform::useAudioDevice(wantSdl) && wantSdl)
        std::fprintf(stderr, "teacher-client: SDL opens no sound device; audio goes to the null device\n");
}

// The data folder, the platform host and the device settings, before anything reads them.
bool applyOptions(const Options& options)
{
    std::string dataDir = options.dataDir.empty() ? platform::AppPaths::defaultDataDir() : options.dataDir;
    std::string error;
    // A data folder that cannot be configured stops start-up, since user defaults, Documents and
    // Caches live there.
    if (!platform::AppPaths::configure(dataDir, &error)) {
        std::fprintf(stderr, "teacher-client: cannot use the data folder %s: %s\n", dataDir.c_str(), error.c_str());
        return false;
    }
    // The host option is passed even when empty, leaving the choice of default to
    // configurePlatformHost.
    if (!platform::AppSettings::configurePlatformHost(options.platformHost, &error)) {
        std::fprintf(stderr, "teacher-client: %s\n", error.c_str());
        return false;
    }
    return applyDeviceOptions(options);
}

// The script plays once the application has launched; headless, the program ends with it.
std::shared_ptr<platform::ScriptPlayer> startScript(platform::ScreenScript script, const Options& options,
                                                    bool endWithIt, int& exitCode)
{
    auto player = std::make_shared<platform::ScriptPlayer>(std::move(script), options.snapshotDir);
    // Each snapshot's path goes to stdout and is flushed at once, so a process reading the pipe
    // sees it as soon as the picture is taken.
    player->onSnapshot([](const std::string& path) {
        std::printf("%s\n", path.c_str());
        std::fflush(stdout);
    });
    // exitCode is main's variable, captured by reference; it stays alive because this callback can
    // only run inside main's loop.run(). A failed script sets exit code 1, but the loop is stopped
    // only when endWithIt is true.
    player->start([endWithIt, &exitCode](const platform::ScriptPlayer::Result& result) {
        if (!result.ok) {
            std::fprintf(stderr, "teacher-client: script: %s\n", result.error.c_str());
            exitCode = 1;
        }
        if (endWithIt) platform::RunLoop::main().stop();
    });
    return player;
}

}  // namespace

int main(int argc, char** argv)
{
    // Applied before anything else, including option parsing.
    platform::ProcessPrivacy::apply();
    Options options;
    int exitCode = 0;
    if (!parseOptions(argc, argv, options, exitCode)) return exitCode;
    std::optional<platform::ScreenScript> script;
    if (!options.script.empty()) {
        std::string error;
        // The script is loaded before the data folder is configured or a window opens, so a bad
        // file exits with 2 and nothing else is touched.
        script = platform::ScreenScript::load(options.script, &error);
        if (!script) {
            std::fprintf(stderr, "teacher-client: --script %s\n", error.c_str());
            return 2;
        }
    }
    platform::DesktopWindow::Options windowOptions;
    if (!options.scale.empty()) {
        char* end = nullptr;
        windowOptions.scale = std::strtod(options.scale.c_str(), &end);
        // Rejects input where strtod read nothing (end still at the start, e.g. "x"), left
        // trailing characters ("2x"), or gave a value outside 1 to 4 ("0", "5").
        if (end == options.scale.c_str() || *end != '\0' || windowOptions.scale < 1 || windowOptions.scale > 4) {
            std::fprintf(stderr, "teacher-client: --scale takes a whole number from 1 to 4\n");
            return 2;
        }
    }
    // Setup failures exit with 1; usage errors above exit with 2.
    if (!applyOptions(options)) return 1;

    platform::RunLoop& loop = platform::RunLoop::main();
    loop.reset(false);
    // A script without a window runs headless; with --headless nothing is drawn either.
    std::unique_ptr<platform::DesktopWindow> window;
    // A window that fails to open only falls back to headless; the program goes on.
    if (!options.headless) {
        std::string error;
        window = platform::DesktopWindow::open(windowOptions, &error);
        if (!window) {
            std::fprintf(stderr, "teacher-client: %s; running headless (--headless says so)\n", error.c_str());
        } else {
            window->attach(loop);
        }
    }
    // Called after the window attempt, so a failed window also means the null device unless
    // --audio sdl was given.
    chooseAudioDevice(options, window != nullptr);
    // SIGINT and SIGTERM stop the loop, or end the process when it does not stop in time.
    platform::TerminationSignals signals(loop);
    platform::debugLog("teacher-client %s started (data folder %s, platform host %s)", TEACHER_VERSION,
                       platform::AppPaths::dataDir().c_str(), platform::AppSettings::platformHost().c_str());
    // The launch is posted rather than called, so it runs on the loop once loop.run() starts.
    loop.post([] { platform::Application::shared().launch(std::make_shared<AppDelegate>()); });
    std::shared_ptr<platform::ScriptPlayer> player;
    // Posted after the launch. endWithIt is true whenever no window exists, including the fallback
    // after a failed open. player holds the ScriptPlayer in main's scope for the whole run.
    if (script) loop.post([&] { player = startScript(std::move(*script), options, !window, exitCode); });
    loop.run();
    // Runs only after the loop has stopped, before the workers are waited for.
    platform::Application::shared().terminate();
    // Screens still open at the end may have pages or pictures being made on worker threads, and
    // background tasks may be under way (a document being opened, a digest being made): all are
    // waited for a short while in all only, as a page the engine takes hours over must not keep
    // the program from ending.
    const bool workersEnded = platform::WorkerStop::stopAll(platform::SerialQueue::kStopBound);
    // The mixer's device is detached and the window closed explicitly, so both happen on either
    // exit path, even when _Exit below skips every remaining destructor.
    platform::AudioMixer::shared().setDevice(nullptr);
    window.reset();
    if (!workersEnded) {
        // A worker is still inside a library: the process ends without running the destructors
        // of what that worker may use.
        std::fflush(nullptr);
        // _Exit runs no destructors or atexit handlers and flushes no stdio buffers, which is why
        // every stream was flushed just before; the exit code set so far is still returned.
        std::_Exit(exitCode);
    }
    return exitCode;
}
