/*
 * Hands movie addresses to a replaceable shared opener, refusing every address
 * UrlOpener::isOpenable rejects; until an opener is set, a default one passes addresses to
 * UrlOpener::open and ignores the presenter.
 */
#include "platform/media/MovieOpener.h"

#include "platform/base/Log.h"
#include "platform/base/UrlOpener.h"

namespace platform {

namespace {

class BrowserMovieOpener : public MovieOpener {
protected:
    bool play(const std::string& address, ViewController*) override { return UrlOpener::open(address); }
};

std::shared_ptr<MovieOpener>& sharedSlot()
{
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

void MovieOpener::setShared(std::shared_ptr<MovieOpener> opener) { sharedSlot() = std::move(opener); }

std::shared_ptr<MovieOpener> MovieOpener::shared()
{
    // The default is made lazily on first use, and made again if setShared was given an empty
    // pointer.
    if (!sharedSlot()) sharedSlot() = std::make_shared<BrowserMovieOpener>();
    return sharedSlot();
}

}  // namespace platform
