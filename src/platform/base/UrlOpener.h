#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Hands a web address to another program (the user's browser), as the system's open-address
// facility does. Only http and https addresses without spaces or control characters go out;
// addresses come from servers, and anything else could start a program of the server's
// choosing.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // False for an address that is refused or a program that cannot start.
    static bool open(const std::string& url);
    static bool isOpenable(const std::string& url);
    // A downloaded file, handed to the desktop's program for its type the same way. Only a
    // regular file inside the key-to-file cache's folder goes out (its names are ours, never
    // a server's), by its resolved path, and only when its extension is one of the document,
    // picture, sound and video types of lesson files (openableFileTypes): the type comes from
    // the server, and a desktop program for a type such as "jar" or "desktop" runs code.
    // False for anything else.
    static bool openFile(const std::string& path);
    static bool isOpenableFile(const std::string& path);
    static const std::vector<std::string>& openableFileTypes();

    // The opener in use: the program of the settings (ProgramUrlOpener) unless a test put in
    // its own; null brings that one back.
    static void setShared(std::shared_ptr<UrlOpener> opener);
    static std::shared_ptr<UrlOpener> shared();

    // Where a failure to hand something over is told to the user (the interface shows it as a
    // message tip); without one it goes to the debug log only.
    using FailureReporter = std::function<void(const std::string& message)>;
    static void setFailureReporter(FailureReporter reporter);
    static void reportFailure(const std::string& message);

protected:
    // Gets only addresses that isOpenable accepted and paths that isOpenableFile accepted.
    virtual bool launch(const std::string& url) = 0;
};

}  // namespace platform
