#pragma once

#include <string>

namespace platform {

// Settings the application takes from its command line and environment rather than from
// the user-defaults store. The one place the rest of the system reads the platform host from.
class AppSettings {
public:
    static constexpr const char* kDefaultPlatformHost = "http://127.0.0.1:8600/";
    static constexpr const char* kPlatformHostVariable = "TEACHER_PLATFORM_HOST";

    // The host address with its trailing "/", ready for paths to be appended.
    static std::string platformHost();

    // The command-line value when given, else the environment's, else the default.
    // Refuses anything but an http:// or https:// address, saying why.
    static bool configurePlatformHost(const std::string& commandLineValue, std::string* error = nullptr);
    static bool setPlatformHost(const std::string& host, std::string* error = nullptr);

    static constexpr const char* kDefaultUrlOpener = "xdg-open";
    static constexpr const char* kUrlOpenerVariable = "TEACHER_URL_OPENER";

    // The program that opens web addresses for the user (the desktop's browser): the one set,
    // else the environment's, else xdg-open. Looked up on the PATH unless it holds a "/".
    static std::string urlOpener();
    // An empty name goes back to the environment's or the default.
    static bool setUrlOpener(const std::string& program, std::string* error = nullptr);
};

}  // namespace platform
