#pragma once

#include <memory>
#include <string>

namespace platform {

class ViewController;

// The system's movie player: plays a web address full screen over a presenting screen. Only
// http and https addresses are played; whatever player stands behind the call, the callers
// see this one operation: by default the full-screen MoviePlayerViewController.
class MovieOpener {
public:
    virtual ~MovieOpener() = default;

    // False for an address that is refused or a player that cannot start.
    static bool open(const std::string& address, ViewController* presenter);
    static bool isPlayable(const std::string& address);

    // The player in use: the full-screen player unless a test put in its own; null brings that
    // one back.
    static void setShared(std::shared_ptr<MovieOpener> opener);
    static std::shared_ptr<MovieOpener> shared();

protected:
    // Gets only addresses that isPlayable accepted.
    virtual bool play(const std::string& address, ViewController* presenter) = 0;
};

}  // namespace platform
