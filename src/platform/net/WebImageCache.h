#pragma once

#include "platform/net/RequestOwner.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class FormRequest;

// A picture fetched from an address and kept on disk: where its bytes are and what its
// header says.
struct WebPicture {
    std::string url;
    std::string filePath;
    std::string format;   // "png", "jpeg", "gif", "bmp"
    int width = 0;        // pixels
    int height = 0;
    size_t byteSize = 0;
    bool interlaced = false;   // a PNG whose rows come in seven passes
};
using WebPictureRef = std::shared_ptr<const WebPicture>;

// Remote pictures (avatars, note pictures, logos): a memory cache of recent pictures over a
// disk cache in a folder of its own (readable by the user alone, within its bytes), filled by GET requests (only
// http and https; error pages and replies past the ceiling of pictures refused). Reading and
// checking the bytes happens off the run loop; completions run on it, always on a later pass. Loads of one address share one fetch. The view side (placeholders,
// a reused view ignoring a late picture) cancels its ticket when it moves on.
class WebImageCache : public RequestOwner {
public:
    using Ticket = std::uint64_t;
    // Gets the picture, or null when it cannot be had (the placeholder stays).
    using Completion = std::function<void(const WebPictureRef& picture)>;
    // Also told, when the picture cannot be had, how many bytes its fetch took before it
    // failed (a transfer cut off part-way took them all the same).
    using CountedCompletion = std::function<void(const WebPictureRef& picture, size_t failedBytes)>;

    static constexpr size_t kMemoryEntries = 300;
    // What the folder may hold: past it the pictures stored longest ago are removed.
    static constexpr size_t kDiskBytes = size_t{128} << 20;

    // The application's cache, in Library/Caches/WebImageCache of the data folder (apart
    // from KeyFileCache's folder); follows the folder when a test points AppPaths elsewhere.
    static WebImageCache& shared();

    explicit WebImageCache(std::string folder, size_t memoryEntries = kMemoryEntries, size_t diskBytes = kDiskBytes);
    ~WebImageCache() override;

    // From memory only, without waiting.
    WebPictureRef cachedPicture(const std::string& url);
    Ticket load(const std::string& url, Completion completion);
    Ticket load(const std::string& url, CountedCompletion completion);
    // The completion of the ticket never runs; the fetch itself goes on and fills the cache.
    void cancel(Ticket ticket);
    // Fetches into the cache ahead of use.
    void prefetch(const std::string& url);
    void clearMemory();
    // Loads whose completion has not run yet (neither delivered nor cancelled): pictures a
    // screen still waits for.
    size_t waitingLoads() const;

    // Whether the cache fetches the address: an http or https one.
    static bool isWebAddress(const std::string& url);

    // The disk file of an address (whether or not it exists): named by the MD5 of the address,
    // so an address never becomes a path.
    std::string pathForUrl(const std::string& url) const;
    // A kept file is used only while it is one a fetch could have left: a plain file (no
    // link, folder, FIFO or device) within the pictures' ceiling. readKept removes whatever
    // else stands there, so that its address is fetched again; it reads, so runs off the run
    // loop. keeps tells by the entry alone. Neither waits on what the file has become; both
    // may run on any thread.
    static std::optional<std::string> readKept(const std::string& path);
    static bool keeps(const std::string& path);
    const std::string& folder() const;

    void handleRequest(FormRequest& request) override;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace platform
