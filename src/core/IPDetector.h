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
// screen-cast requests. The interface is the one set, else "en0", else (on machines without
// one, as most Linux machines are) the one that carries the default IPv4 route. No state of
// its own beyond the settings; all operations are static.
class IPDetector {
public:
    using Completion = std::function<void(const std::string&)>;
    // Nothing when the list cannot be read.
    using InterfaceListReader = std::function<std::optional<std::vector<InterfaceAddress>>()>;
    // The IPv4 route table in the kernel's text layout (/proc/net/route); nothing when unreadable.
    using RouteTableReader = std::function<std::optional<std::string>()>;

    // The answer when there is no address to give.
    static constexpr const char* kNoAddress = "error";
    static constexpr const char* kDefaultInterfaceName = "en0";
    // Lets a machine whose Wi-Fi interface has another name (Linux: wlan0, wlp2s0, ...) use it.
    static constexpr const char* kInterfaceNameVariable = "TEACHER_CAST_INTERFACE";

    // Looks the address up on a thread of its own and returns at once; the completion runs
    // once on the main run loop with the address or "error". A missing completion is skipped.
    static void getLANIPAddressWithCompletion(Completion completion);

    // The lookup itself, on the calling thread: the dotted address of the last IPv4 entry of
    // the interface, or "error" when there is none or the list cannot be read.
    static std::string getIPAddress();

    // The interface set by the environment or setInterfaceName; "" when none is.
    static std::string interfaceName();
    static void setInterfaceName(const std::string& name);

    // The interface of the default IPv4 route with the lowest metric; "" when there is none.
    static std::string defaultRouteInterface(const std::string& routeTable);

    // Where the interface list and the route table come from; an empty reader restores the
    // system's.
    static void setInterfaceListReader(InterfaceListReader reader);
    static void setRouteTableReader(RouteTableReader reader);
    static std::optional<std::vector<InterfaceAddress>> systemInterfaceList();
    static std::optional<std::string> systemRouteTable();

private:
    struct Sources {
        InterfaceListReader interfaces;
        RouteTableReader routes;
        std::string interfaceName;
    };
    static Sources currentSources();
    static std::string lookUp(const Sources& sources);
    static std::string chooseInterface(const Sources& sources, const std::vector<InterfaceAddress>& entries);
};
