#pragma once

#include "platform/base/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The Wi-Fi network the device is on, as the phone's network-information calls give it: the
// interfaces that can report a network, and for one of them the current network's
// information (a dictionary whose "BSSID" names the access point).
//
// A desktop reads no such thing, so it comes from a setting (teacher-client --wifi): no
// interface (the default), an interface whose network information carries no BSSID, or one
// connected to a given BSSID.
class WifiInfo {
public:
    enum class State { NoInterface, NoBssid, Connected };
    static constexpr const char* kInterfaceName = "en0";

    static std::vector<std::string> supportedInterfaces();
    // Nothing for an interface that is not listed.
    static std::optional<Value> currentNetworkInfo(const std::string& interfaceName);

    static State state();
    static std::string bssid();
    static void setNoInterface();
    static void setNoBssid();
    static void setBssid(std::string bssid);
    // "none", "no-bssid", or the BSSID itself (hexadecimal groups separated by ":").
    static bool configure(const std::string& setting, std::string* error = nullptr);

    static void reset() { setNoInterface(); }
};

}  // namespace platform
