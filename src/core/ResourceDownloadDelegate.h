#pragma once

#include <string>

// What a resource download tells the screen that started it; both operations are optional.
class ResourceDownloadDelegate {
public:
    virtual ~ResourceDownloadDelegate() = default;
    // The file of this address is in the key-to-file cache under md5Hex of the address.
    virtual void downloadSuccess(const std::string& address) { (void)address; }
    // Declared for delegates that expect it; a download never calls it.
    virtual void downloadFailed() {}
};
