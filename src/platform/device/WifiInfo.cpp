/*
 * Keeps one process-wide Wi-Fi state and BSSID behind a single mutex, set from a text setting and
 * read back in the shape a phone's network-information calls give. configure parses the setting
 * and picks one of three setters. Each setter changes the state and the BSSID together under the
 * lock, so a reader never sees a BSSID paired with a different state. currentNetworkInfo answers
 * only for kInterfaceName.
 */
#include "platform/device/WifiInfo.h"

#include <cctype>
#include <mutex>

namespace platform {

namespace {

struct WifiSettings {
    std::mutex mutex;
    WifiInfo::State state = WifiInfo::State::NoInterface;
    std::string bssid;
};

WifiSettings& wifiSettings()
{
    // Made on first use, which C++ makes thread-safe, and never deleted, so the lock stays usable
    // at any point in the process.
    static WifiSettings* s = new WifiSettings();   // lives for the process
    return *s;
}

// One to six groups of one or two hexadecimal digits: a phone drops leading zeros.
bool isBssid(const std::string& text)
{
    // `groups` counts the colons seen and `digits` counts the digits of the current group. A third
    // digit, an empty group ("a::b" or a leading ":") or any other character fails at once, and an
    // empty text fails at the end.
    int groups = 0;
    size_t digits = 0;
    for (char c : text) {
        if (c == ':') {
            if (digits == 0) return false;
            ++groups;
            digits = 0;
        } else if (std::isxdigit(static_cast<unsigned char>(c)) && digits < 2) {
            ++digits;
        } else {
            return false;
        }
    }
    // Five colons and a non-empty last group make six groups: "0:b0:c6:1c:fb:9" passes, while a
    // trailing ":" or a seventh group fails.
    return digits > 0 && groups == 5;
}

}  // namespace

std::vector<std::string> WifiInfo::supportedInterfaces()
{
    if (state() == State::NoInterface) return {};
    return {kInterfaceName};
}

std::optional<Value> WifiInfo::currentNetworkInfo(const std::string& interfaceName)
{
    std::lock_guard lock(wifiSettings().mutex);
    // Both checks read the state under one lock, so the state cannot change between them.
    if (wifiSettings().state == State::NoInterface || interfaceName != kInterfaceName) return std::nullopt;
    Value info = Value::dict();
    // With no BSSID the answer is an empty dictionary, not nothing.
    if (wifiSettings().state == State::Connected) info.set("BSSID", wifiSettings().bssid);
    return info;
}

WifiInfo::State WifiInfo::state()
{
    std::lock_guard lock(wifiSettings().mutex);
    return wifiSettings().state;
}

std::string WifiInfo::bssid()
{
    std::lock_guard lock(wifiSettings().mutex);
    return wifiSettings().bssid;
}

void WifiInfo::setNoInterface()
{
    std::lock_guard lock(wifiSettings().mutex);
    wifiSettings().state = State::NoInterface;
    wifiSettings().bssid.clear();
}

void WifiInfo::setNoBssid()
{
    std::lock_guard lock(wifiSettings().mutex);
    wifiSettings().state = State::NoBssid;
    wifiSettings().bssid.clear();
}

void WifiInfo::setBssid(std::string bssid)
{
    std::lock_guard lock(wifiSettings().mutex);
    wifiSettings().state = State::Connected;
    wifiSettings().bssid = std::move(bssid);
}

bool WifiInfo::configure(const std::string& setting, std::string* error)
{
    // The two words are matched exactly before any BSSID parsing. A rejected setting leaves the
    // state as it was, and the message is written only when `error` is given.
    if (setting == "none") {
        setNoInterface();
    } else if (setting == "no-bssid") {
        setNoBssid();
    } else if (isBssid(setting)) {
        setBssid(setting);
    } else {
        if (error) *error = "the Wi-Fi setting is none, no-bssid or a BSSID such as 0:b0:c6:1c:fb:9";
        return false;
    }
    return true;
}

}  // namespace platform
