/*
 * Keeps the model name and SIM carrier in one process-wide record behind a mutex, so any thread
 * may read or change them; the getters return copies taken under the lock. parseCarrier turns a
 * setting's text into a Carrier, and reset() restores the desktop defaults through the same
 * setters.
 */
#include "platform/device/DeviceInfo.h"

#include <mutex>

namespace platform {

namespace {

struct Settings {
    std::mutex mutex;
    std::string modelName = DeviceInfo::kDefaultModelName;
    std::optional<Carrier> carrier;
};

Settings& settings()
{
    // Never destroyed, so threads still running at exit find it.
    static Settings* s = new Settings();   // lives for the process
    return *s;
}

}  // namespace

std::string DeviceInfo::modelName()
{
    std::lock_guard lock(settings().mutex);
    return settings().modelName;
}

void DeviceInfo::setModelName(std::string name)
{
    std::lock_guard lock(settings().mutex);
    settings().modelName = std::move(name);
}

std::optional<Carrier> DeviceInfo::subscriberCarrier()
{
    std::lock_guard lock(settings().mutex);
    return settings().carrier;
}

void DeviceInfo::setSubscriberCarrier(std::optional<Carrier> carrier)
{
    std::lock_guard lock(settings().mutex);
    settings().carrier = std::move(carrier);
}

std::optional<Carrier> DeviceInfo::parseCarrier(const std::string& text, std::string* error)
{
    // Splits at the first colon: "Acme:01" gives name "Acme" and code "01", "Acme:" gives an empty
    // code rather than none, "A:1:2" gives code "1:2", and ":01" fails for its empty name.
    auto colon = text.find(':');
    Carrier carrier;
    carrier.carrierName = text.substr(0, colon);
    if (colon != std::string::npos) carrier.mobileNetworkCode = text.substr(colon + 1);
    if (carrier.carrierName.empty()) {
        if (error) *error = "a carrier is written NAME or NAME:MNC";
        return std::nullopt;
    }
    return carrier;
}

void DeviceInfo::reset()
{
    setModelName(kDefaultModelName);
    setSubscriberCarrier(std::nullopt);
}

}  // namespace platform
