#include "platform/base/UrlOpener.h"

#include "platform/base/Log.h"
#include "platform/base/ProgramUrlOpener.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace platform {

namespace {

std::shared_ptr<UrlOpener>& sharedSlot()
{
    static auto* slot = new std::shared_ptr<UrlOpener>();   // never destroyed at exit
    return *slot;
}

bool startsWithIgnoringCase(const std::string& text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace

bool UrlOpener::isOpenable(const std::string& url)
{
    bool web = false;
    for (std::string_view scheme : {"http://", "https://"})
        if (startsWithIgnoringCase(url, scheme) && url.size() > scheme.size()) web = true;
    if (!web) return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F;
    });
}

bool UrlOpener::open(const std::string& url)
{
    if (!isOpenable(url)) {
        debugLog("not opening \"%s\": only http and https addresses are opened\n", url.c_str());
        return false;
    }
    return shared()->launch(url);
}

void UrlOpener::setShared(std::shared_ptr<UrlOpener> opener) { sharedSlot() = std::move(opener); }

std::shared_ptr<UrlOpener> UrlOpener::shared()
{
    auto& slot = sharedSlot();
    if (!slot) slot = std::make_shared<ProgramUrlOpener>();
    return slot;
}

}  // namespace platform
