#pragma once

#include <optional>
#include <string>

namespace platform {

// The SIM card's carrier as the phone reports it.
struct Carrier {
    std::string carrierName;
    // Absent when the network gives none.
    std::optional<std::string> mobileNetworkCode;
};

// What the device says about itself. A desktop is no phone: its model name is not a phone's
// and it holds no SIM card, unless settings (teacher-client --device-model, --sim-carrier)
// say otherwise.
class DeviceInfo {
public:
    static constexpr const char* kDefaultModelName = "Desktop";

    static std::string modelName();
    static void setModelName(std::string name);

    // No SIM card: nothing.
    static std::optional<Carrier> subscriberCarrier();
    static void setSubscriberCarrier(std::optional<Carrier> carrier);
    // "NAME" or "NAME:MNC" (a carrier without or with a mobile network code).
    static std::optional<Carrier> parseCarrier(const std::string& text, std::string* error = nullptr);

    // The desktop defaults again (tests start clean).
    static void reset();
};

}  // namespace platform
