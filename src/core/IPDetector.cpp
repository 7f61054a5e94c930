/*
 * Finds the IPv4 address of one network interface from the system's interface list and, when
 * needed, its route table. currentSources copies the readers and the chosen name under a mutex.
 * lookUp then reads the list, chooseInterface picks a name, and the last IPv4 entry with that name
 * becomes dotted text. The asynchronous form takes that copy on the caller's thread, runs the
 * lookup on a detached thread and posts the result to the main run loop. The setters affect only
 * lookups that start after them.
 */
#include "core/IPDetector.h"

#include "platform/base/RunLoop.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

constexpr const char* kNoAddress = IPDetector::kNoAddress;
constexpr const char* kRouteTablePath = "/proc/net/route";
constexpr unsigned long kRouteUp = 0x1;   // RTF_UP

// Written on the main thread, read when a lookup starts; each lookup works on its own copies.
std::mutex gMutex;
// Empty until first asked; it is then filled from the environment variable, unless
// setInterfaceName ran first, in which case the variable is never read.
std::optional<std::string> gInterfaceName;
IPDetector::InterfaceListReader gReader;
IPDetector::RouteTableReader gRouteReader;

std::string dottedQuad(const std::string& bytes)
{
    if (bytes.size() != sizeof(in_addr)) return kNoAddress;
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, bytes.data(), text, sizeof text)) return kNoAddress;
    return text;
}

std::string interfaceNameFromEnvironment()
{
    const char* fromEnvironment = std::getenv(IPDetector::kInterfaceNameVariable);
    return fromEnvironment ? fromEnvironment : "";
}

bool parseHex(const std::string& text, unsigned long& value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtoul(text.c_str(), &end, 16);
    // Succeeds only when parsing reached the end of the text, so "0003" reads as 3 while "3g"
    // fails.
    return *end == '\0';
}

bool hasInterface(const std::vector<InterfaceAddress>& entries, const std::string& name)
{
    return std::any_of(entries.begin(), entries.end(), [&](const auto& entry) { return entry.name == name; });
}

InterfaceAddress entryOf(const ifaddrs& item)
{
    InterfaceAddress entry;
    entry.name = item.ifa_name ? item.ifa_name : "";
    // An entry without an address keeps family 0 and no bytes; a non-IPv4 entry gets its family
    // but no bytes.
    if (!item.ifa_addr) return entry;
    entry.family = item.ifa_addr->sa_family;
    if (entry.family == AF_INET) {
        const auto* address = reinterpret_cast<const sockaddr_in*>(item.ifa_addr);
        entry.bytes.assign(reinterpret_cast<const char*>(&address->sin_addr), sizeof address->sin_addr);
    }
    return entry;
}

}  // namespace

std::optional<std::vector<InterfaceAddress>> IPDetector::systemInterfaceList()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return std::nullopt;
    std::vector<InterfaceAddress> entries;
    // Each entry is copied out before freeifaddrs releases the list's memory.
    for (const ifaddrs* item = list; item; item = item->ifa_next) entries.push_back(entryOf(*item));
    freeifaddrs(list);
    return entries;
}

std::optional<std::string> IPDetector::systemRouteTable()
{
    std::ifstream file(kRouteTablePath);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Columns: Iface Destination Gateway Flags RefCnt Use Metric Mask ..., the first line naming
// them; addresses, flags and masks in hexadecimal.
std::string IPDetector::defaultRouteInterface(const std::string& routeTable)
{
    std::istringstream lines(routeTable);
    std::string line;
    std::getline(lines, line);
    std::string best;
    unsigned long bestMetric = std::numeric_limits<unsigned long>::max();
    while (std::getline(lines, line)) {
        std::istringstream columns(line);
        std::string name, destination, gateway, flags, refCount, use, mask;
        unsigned long metric = 0;
        // Lines with fewer than eight columns, or whose metric is not a number, are skipped.
        if (!(columns >> name >> destination >> gateway >> flags >> refCount >> use >> metric >> mask)) continue;
        unsigned long destinationValue = 0, flagsValue = 0, maskValue = 0;
        if (!parseHex(destination, destinationValue) || !parseHex(flags, flagsValue) || !parseHex(mask, maskValue))
            continue;
        // Only a default route that is up passes, meaning destination 0 and mask 0. Example: rows
        // for wlan0 with metric 600 and eth0 with metric 100 give eth0; equal metrics keep the
        // earlier row.
        if (destinationValue != 0 || maskValue != 0 || !(flagsValue & kRouteUp)) continue;
        if (best.empty() || metric < bestMetric) {
            best = name;
            bestMetric = metric;
        }
    }
    return best;
}

IPDetector::Sources IPDetector::currentSources()
{
    std::lock_guard lock(gMutex);
    if (!gInterfaceName) gInterfaceName = interfaceNameFromEnvironment();
    return {gReader, gRouteReader, *gInterfaceName};
}

std::string IPDetector::chooseInterface(const Sources& sources, const std::vector<InterfaceAddress>& entries)
{
    if (!sources.interfaceName.empty()) return sources.interfaceName;
    // A set name is returned even when the list lacks it, and the lookup then gives kNoAddress.
    if (hasInterface(entries, kDefaultInterfaceName)) return kDefaultInterfaceName;
    // Linux names its interfaces otherwise: the one the traffic leaves by is the one to name.
    auto routes = sources.routes ? sources.routes() : systemRouteTable();
    return routes ? defaultRouteInterface(*routes) : "";
}

std::string IPDetector::lookUp(const Sources& sources)
{
    auto entries = sources.interfaces ? sources.interfaces() : systemInterfaceList();
    std::string result = kNoAddress;
    if (!entries) return result;
    const std::string name = chooseInterface(sources, *entries);
    // With no set name, no en0 and no default route there is no interface, so the result is
    // kNoAddress.
    if (name.empty()) return result;
    // The whole list is walked: when the interface has several IPv4 entries the last one wins.
    for (const auto& entry : *entries) {
        if (entry.family == AF_INET && entry.name == name) result = dottedQuad(entry.bytes);
    }
    return result;
}

std::string IPDetector::getIPAddress() { return lookUp(currentSources()); }

void IPDetector::getLANIPAddressWithCompletion(Completion completion)
{
    // The sources are copied here, under the lock, so a setter called while the thread runs cannot
    // change this lookup.
    std::thread([sources = currentSources(), completion = std::move(completion)]() mutable {
        std::string address = lookUp(sources);
        // Without a completion the lookup still runs and its result is dropped.
        if (!completion) return;
        platform::RunLoop::main().post(
            [address = std::move(address), completion = std::move(completion)] { completion(address); });
    }).detach();
}

std::string IPDetector::interfaceName() { return currentSources().interfaceName; }

void IPDetector::setInterfaceName(const std::string& name)
{
    std::lock_guard lock(gMutex);
    gInterfaceName = name;
}

void IPDetector::setInterfaceListReader(InterfaceListReader reader)
{
    std::lock_guard lock(gMutex);
    gReader = std::move(reader);
}

void IPDetector::setRouteTableReader(RouteTableReader reader)
{
    std::lock_guard lock(gMutex);
    gRouteReader = std::move(reader);
}
