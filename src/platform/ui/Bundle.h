#pragma once

#include <optional>
#include <string>

namespace platform {

// The application's read-only resources (resources/ of the source tree unless set): images,
// the emoji table, layout templates. Names come from the code, never from outside input;
// a name reaching outside the folder is refused all the same.
class Bundle {
public:
    static std::string resourceDir();
    static void setResourceDir(std::string dir);

    // The path of <subdir>/<name>.<type> if that file exists.
    static std::optional<std::string> pathFor(const std::string& name, const std::string& type,
                                              const std::string& subdir = "");
    static std::optional<std::string> readText(const std::string& name, const std::string& type,
                                               const std::string& subdir = "");
    // The build version ("CFBundleVersion").
    static std::string version();
};

}  // namespace platform
