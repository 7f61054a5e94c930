/*
 * Sends every movie open through one replaceable MovieOpener. open() refuses addresses that
 * UrlOpener does not accept and passes the rest to the shared opener. That opener is created
 * lazily as the default, which presents a MoviePlayerViewController.
 */
#include "platform/ui/MovieOpener.h"

#include "platform/base/Log.h"
#include "platform/base/UrlOpener.h"
#include "platform/ui/MoviePlayerViewController.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

// Presents the full-screen player over the presenter (the key window's root screen without one).
class PlayerMovieOpener : public MovieOpener {
protected:
    bool play(const std::string& address, ViewController* presenter) override
    {
        // Without a presenter the key window's root screen is used; with no key window or no root,
        // nothing plays and false is returned.
        if (!presenter)
            if (Window* window = Window::keyWindow()) presenter = window->rootViewController();
        if (!presenter) return false;
        presenter->present(MoviePlayerViewController::initWithContentURL(address), true);
        return true;
    }
};

std::shared_ptr<MovieOpener>& movieOpenerSlot()
{
    // Allocated and never freed, so the slot stays usable during static destruction at exit.
    static auto* slot = new std::shared_ptr<MovieOpener>();   // never destroyed at exit
    return *slot;
}

}  // namespace

bool MovieOpener::isPlayable(const std::string& address) { return UrlOpener::isOpenable(address); }

bool MovieOpener::open(const std::string& address, ViewController* presenter)
{
    if (!isPlayable(address)) {
        debugLog("not playing \"%s\": only http and https addresses are played\n", address.c_str());
        return false;
    }
    return shared()->play(address, presenter);
}

void MovieOpener::setShared(std::shared_ptr<MovieOpener> opener) { movieOpenerSlot() = std::move(opener); }

std::shared_ptr<MovieOpener> MovieOpener::shared()
{
    // A null slot, at start or after setShared(nullptr), is refilled with the default player.
    if (!movieOpenerSlot()) movieOpenerSlot() = std::make_shared<PlayerMovieOpener>();
    return movieOpenerSlot();
}

}  // namespace platform
