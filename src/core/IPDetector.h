#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// One entry of the system's interface-address list. An interface carries one entry per
// address; an entry may have no address at all.
struct InterfaceAddress {
    std::string name;
    // AF_INET, AF_INET6, ...; 0 when the entry has no address.
    int family = 0;
    // The address in network byte order: 4 bytes for AF_INET.
    std::string bytes;
};

// Finds the phone's IPv4 address on its Wi-Fi interface, which names the phone in its
// screen-cast requests. No state of its own beyond two settings; all operations are static.
class IPDetector {
public:
    using Completion = std::function<void(const std::string&)>;
    // Nothing when the list cannot be read.
    using InterfaceListReader = std::function<std::optional<std::vector<InterfaceAddress>>()>;

    static constexpr const char* kDefaultInterfaceName = "en0";
    // Lets a machine whose Wi-Fi interface has another name (Linux: wlan0, wlp2s0, ...) use it.
    static constexpr const char* kInterfaceNameVariable = "TEACHER_CAST_INTERFACE";

    // Looks the address up on a thread of its own and returns at once; the completion runs
    // once on the main run loop with the address or "error". A missing completion is skipped.
    static void getLANIPAddressWithCompletion(Completion completion);

    // The lookup itself, on the calling thread: the dotted address of the last IPv4 entry of
    // the interface, or "error" when there is none or the list cannot be read.
    static std::string getIPAddress();

    // The interface to look at: the environment's choice, else "en0".
    static std::string interfaceName();
    static void setInterfaceName(const std::string& name);

    // Where the interface list comes from; an empty reader restores the system's list.
    static void setInterfaceListReader(InterfaceListReader reader);
    static std::optional<std::vector<InterfaceAddress>> systemInterfaceList();

private:
    static std::string lookUp(const InterfaceListReader& reader, const std::string& name);
};
