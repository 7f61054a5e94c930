#include "core/IPDetector.h"

#include "platform/base/RunLoop.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

constexpr const char* kNoAddress = "error";

// Written on the main thread, read when a lookup starts; each lookup works on its own copies.
std::mutex gMutex;
std::optional<std::string> gInterfaceName;
IPDetector::InterfaceListReader gReader;

std::string dottedQuad(const std::string& bytes)
{
    if (bytes.size() != sizeof(in_addr)) return kNoAddress;
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, bytes.data(), text, sizeof text)) return kNoAddress;
    return text;
}

std::string defaultInterfaceName()
{
    const char* fromEnvironment = std::getenv(IPDetector::kInterfaceNameVariable);
    return fromEnvironment && *fromEnvironment ? fromEnvironment : IPDetector::kDefaultInterfaceName;
}

InterfaceAddress entryOf(const ifaddrs& item)
{
    InterfaceAddress entry;
    entry.name = item.ifa_name ? item.ifa_name : "";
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
    for (const ifaddrs* item = list; item; item = item->ifa_next) entries.push_back(entryOf(*item));
    freeifaddrs(list);
    return entries;
}

std::string IPDetector::lookUp(const InterfaceListReader& reader, const std::string& name)
{
    auto entries = reader ? reader() : systemInterfaceList();
    std::string result = kNoAddress;
    if (!entries) return result;
    // The whole list is walked: when the interface has several IPv4 entries the last one wins.
    for (const auto& entry : *entries) {
        if (entry.family == AF_INET && entry.name == name) result = dottedQuad(entry.bytes);
    }
    return result;
}

std::string IPDetector::getIPAddress()
{
    InterfaceListReader reader;
    {
        std::lock_guard lock(gMutex);
        reader = gReader;
    }
    return lookUp(reader, interfaceName());
}

void IPDetector::getLANIPAddressWithCompletion(Completion completion)
{
    InterfaceListReader reader;
    {
        std::lock_guard lock(gMutex);
        reader = gReader;
    }
    std::thread([reader = std::move(reader), name = interfaceName(), completion = std::move(completion)]() mutable {
        std::string address = lookUp(reader, name);
        if (!completion) return;
        platform::RunLoop::main().post(
            [address = std::move(address), completion = std::move(completion)] { completion(address); });
    }).detach();
}

std::string IPDetector::interfaceName()
{
    std::lock_guard lock(gMutex);
    if (!gInterfaceName) gInterfaceName = defaultInterfaceName();
    return *gInterfaceName;
}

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
