/*
 * Holds the platform host and the URL-opener program in process-wide strings behind one mutex. The
 * host starts at the default and is replaced only by a value that passes setPlatformHost's checks.
 * The opener stays empty until it is set; while it is empty, each read falls back to the
 * environment and then to the default.
 */
#include "platform/base/AppSettings.h"

#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

std::mutex gSettingsMutex;
std::string gPlatformHost = AppSettings::kDefaultPlatformHost;
std::string gUrlOpener;

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

std::string AppSettings::platformHost()
{
    std::lock_guard lock(gSettingsMutex);
    return gPlatformHost;
}

bool AppSettings::setPlatformHost(const std::string& host, std::string* error)
{
    std::string scheme = startsWith(host, "http://") ? "http://" : startsWith(host, "https://") ? "https://" : "";
    if (scheme.empty() || host.size() == scheme.size() || host[scheme.size()] == '/' ||
        host.find_first_of(" \t\r\n?#") != std::string::npos) {
        if (error) *error = "the platform host must be an http:// or https:// address, not \"" + host + "\"";
        return false;
    }
    std::string normalised = host.back() == '/' ? host : host + "/";
    std::lock_guard lock(gSettingsMutex);
    gPlatformHost = normalised;
    return true;
}

// An empty command-line value counts as not given, and an empty environment variable is skipped
// the same way.
bool AppSettings::configurePlatformHost(const std::string& commandLineValue, std::string* error)
{
    if (!commandLineValue.empty()) return setPlatformHost(commandLineValue, error);
    const char* fromEnvironment = std::getenv(kPlatformHostVariable);
    if (fromEnvironment && *fromEnvironment) return setPlatformHost(fromEnvironment, error);
    return setPlatformHost(kDefaultPlatformHost, error);
}

std::string AppSettings::urlOpener()
{
    {
        std::lock_guard lock(gSettingsMutex);
        if (!gUrlOpener.empty()) return gUrlOpener;
    }
    // The environment is read on every call, not cached, so a change to it takes effect while
    // nothing has been set.
    const char* fromEnvironment = std::getenv(kUrlOpenerVariable);
    if (fromEnvironment && *fromEnvironment) return fromEnvironment;
    return kDefaultUrlOpener;
}

bool AppSettings::setUrlOpener(const std::string& program, std::string* error)
{
    // Control characters are refused, so a name cannot carry a line break. The empty string passes
    // and clears the setting.
    for (unsigned char c : program) {
        if (c < 0x20 || c == 0x7F) {
            if (error) *error = "the program that opens addresses must be a plain program name or path";
            return false;
        }
    }
    std::lock_guard lock(gSettingsMutex);
    gUrlOpener = program;
    return true;
}

}  // namespace platform
