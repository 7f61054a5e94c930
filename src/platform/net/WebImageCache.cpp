/*
 * Keeps remote pictures in a bounded most-recent list in memory, over a folder of files named by
 * the MD5 of each address, and answers load tickets from them. A load registers a waiter, then
 * either answers from memory on a later run-loop pass or starts one shared fetch per address. The
 * worker queue first reads the kept file, and only when that gives no picture does a GET go out.
 * handleRequest checks and writes the reply on the worker and lets FolderBudget trim the folder;
 * back on the run loop it forgets pictures whose files went, remembers the new one and completes
 * every waiter of the address. Queued tasks hold State only weakly, so those running after the
 * cache is gone do nothing.
 */
#include "platform/net/WebImageCache.h"

#include "platform/base/AppPaths.h"
#include "platform/base/FileIo.h"
#include "platform/base/Log.h"
#include "platform/base/Md5.h"
#include "platform/base/RunLoop.h"
#include "platform/base/SerialQueue.h"
#include "platform/net/FormRequest.h"
#include "platform/net/TransferLimits.h"
#include "platform/gfx/ImageProbe.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <list>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

// Whatever stands where a kept picture belongs and is none (a folder, a link, a FIFO, a file
// past a picture's ceiling) goes, so that the address is fetched again.
void dropUnlessMissing(const std::string& path, int errorNumber)
{
    // No error number or a missing file means there is nothing to remove; any other failure
    // removes the entry, a folder with all it holds.
    if (errorNumber == 0 || errorNumber == ENOENT) return;
    debugLog("WebImageCache: dropping %s: %s\n", path.c_str(), std::strerror(errorNumber));
    std::error_code error;
    // The error_code form makes a failed removal pass silently instead of throwing.
    std::filesystem::remove_all(path, error);
}

WebPictureRef pictureOf(const std::string& url, const std::string& path, const std::string& bytes)
{
    std::optional<ImageInfo> info = probeImage(bytes);
    // Bytes probeImage does not recognise give no picture, so the caller fetches again or reports
    // failure rather than keeping them.
    if (!info) return nullptr;
    auto picture = std::make_shared<WebPicture>();
    picture->url = url;
    picture->filePath = path;
    picture->format = info->format;
    picture->width = info->width;
    picture->height = info->height;
    picture->interlaced = info->interlaced;
    // The size of the encoded bytes as stored, not of the decoded pixels.
    picture->byteSize = bytes.size();
    return picture;
}

}  // namespace

struct WebImageCache::State {
    WebImageCache* cache = nullptr;
    std::string folder;
    size_t memoryEntries = 0;

    // Most recently used first.
    std::list<WebPictureRef> recent;
    // Each address maps to its node in recent; list iterators stay valid across splice and erasing
    // other nodes, so the map stays right as pictures move.
    std::unordered_map<std::string, std::list<WebPictureRef>::iterator> byUrl;

    struct Waiter {
        std::string url;
        CountedCompletion completion;
    };
    // Ordered by ticket, so finish completes the waiters of one address in the order they were
    // loaded.
    std::map<Ticket, Waiter> waiters;
    // A null request marks an address whose disk read is under way; either way a second load of
    // the address joins instead of starting anew.
    std::unordered_map<std::string, std::shared_ptr<FormRequest>> inFlight;
    Ticket nextTicket = 1;

    std::unique_ptr<SerialQueue> worker = std::make_unique<SerialQueue>();
    class FolderBudget;
    std::shared_ptr<FolderBudget> disk;

    void remember(const WebPictureRef& picture);
    WebPictureRef lookUp(const std::string& url);
    void start(const std::string& url, std::weak_ptr<State> self);
    void fetch(const std::string& url);
    void finish(const std::string& url, const WebPictureRef& picture, size_t failedBytes = 0);
    void deliver(Ticket ticket, const WebPictureRef& picture);
    void forgetFiles(const std::vector<std::string>& paths);
};

// What the cache's folder holds, kept within its bytes by removing the files stored longest
// ago. Only the worker's thread writes the folder, so it alone counts.
class WebImageCache::State::FolderBudget {
public:
    FolderBudget(std::string folder, size_t bytes) : folder_(std::move(folder)), bytes_(bytes) {}

    // Notes a file just stored; the paths of the files removed to make room (never it).
    std::vector<std::string> stored(const std::string& path, size_t size)
    {
        // The folder is listed only on the first store; later stores add to the running count.
        if (!held_) held_ = measure();
        *held_ += size;
        if (*held_ <= bytes_) return {};
        return trim(path);
    }

private:
    struct Stored {
        std::filesystem::file_time_type time;
        std::string path;
        size_t size;
    };

    std::vector<Stored> listing() const
    {
        std::vector<Stored> files;
        std::error_code error;
        // An unreadable folder lists as empty, and listing stops at the first error.
        for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
            std::error_code statError;
            if (!it->is_regular_file(statError)) continue;
            const auto size = it->file_size(statError);
            const auto time = it->last_write_time(statError);
            // An entry whose size or time cannot be read is neither counted nor trimmed.
            if (!statError) files.push_back({time, it->path().string(), static_cast<size_t>(size)});
        }
        return files;
    }

    size_t measure() const
    {
        size_t total = 0;
        for (const Stored& file : listing()) total += file.size;
        return total;
    }

    // Down to three quarters of the bytes, so that the folder is not listed again at once.
    std::vector<std::string> trim(const std::string& kept)
    {
        std::vector<Stored> files = listing();
        // Oldest write time first, so the files stored longest ago are removed first.
        std::sort(files.begin(), files.end(), [](const Stored& a, const Stored& b) { return a.time < b.time; });
        size_t held = 0;
        for (const Stored& file : files) held += file.size;
        std::vector<std::string> removed;
        for (const Stored& file : files) {
            // With the default 128 MiB budget, removal stops once at most 96 MiB is held; dividing
            // before multiplying keeps a huge budget from overflowing.
            if (held <= bytes_ / 4 * 3) break;
            std::error_code error;
            // The file just stored is skipped even when it is the oldest; a removal that fails is
            // neither subtracted nor reported.
            if (file.path == kept || !std::filesystem::remove(file.path, error)) continue;
            held -= file.size;
            removed.push_back(file.path);
        }
        // The count restarts from what the listing found, less what was removed.
        held_ = held;
        return removed;
    }

    std::string folder_;
    size_t bytes_;
    std::optional<size_t> held_;
};

// Pictures whose files were removed are fetched again when next asked for.
void WebImageCache::State::forgetFiles(const std::vector<std::string>& paths)
{
    for (auto it = recent.begin(); it != recent.end();) {
        if (std::find(paths.begin(), paths.end(), (*it)->filePath) != paths.end()) {
            byUrl.erase((*it)->url);
            it = recent.erase(it);
        } else {
            ++it;
        }
    }
}

void WebImageCache::State::remember(const WebPictureRef& picture)
{
    auto found = byUrl.find(picture->url);
    // Remembering an address again replaces its old node, so each address is in the list once.
    if (found != byUrl.end()) recent.erase(found->second);
    recent.push_front(picture);
    byUrl[picture->url] = recent.begin();
    // memoryEntries is at least 1, so the picture just pushed to the front always survives.
    while (recent.size() > memoryEntries) {
        byUrl.erase(recent.back()->url);
        recent.pop_back();
    }
}

WebPictureRef WebImageCache::State::lookUp(const std::string& url)
{
    auto found = byUrl.find(url);
    if (found == byUrl.end()) return nullptr;
    // Looking up moves the picture to the front, which is what keeps it from being evicted.
    recent.splice(recent.begin(), recent, found->second);
    return *found->second;
}

// Disk first, off the run loop; the network when the disk has nothing usable.
void WebImageCache::State::start(const std::string& url, std::weak_ptr<State> self)
{
    // Marks the address in flight while the disk is read, so load and prefetch start no second
    // read.
    inFlight.emplace(url, nullptr);
    std::string path = cache->pathForUrl(url);
    worker->async([self, url, path] {
        WebPictureRef picture;
        // readKept removes a non-plain entry; bytes that are no picture fall through to a fetch,
        // whose write later replaces them.
        if (auto bytes = WebImageCache::readKept(path)) picture = pictureOf(url, path, *bytes);
        RunLoop::main().post([self, url, picture] {
            auto state = self.lock();
            if (!state) return;
            if (picture) {
                state->remember(picture);
                state->finish(url, picture);
            } else {
                state->fetch(url);
            }
        });
    });
}

void WebImageCache::State::fetch(const std::string& url)
{
    // The cache is the request's owner, so the reply comes back through handleRequest.
    auto request = FormRequest::get(cache, url);
    request->setReplyLimit(TransferLimits::kPictureBytes);
    inFlight[url] = request;
    request->send();
}

void WebImageCache::State::finish(const std::string& url, const WebPictureRef& picture, size_t failedBytes)
{
    // Cleared first, so a completion that loads the same address starts a fresh fetch instead of
    // joining a finished one.
    inFlight.erase(url);
    std::vector<CountedCompletion> completions;
    // Completions are collected before any runs, so one that loads or cancels cannot change
    // waiters under this loop.
    for (auto it = waiters.begin(); it != waiters.end();) {
        if (it->second.url == url) {
            completions.push_back(std::move(it->second.completion));
            it = waiters.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& completion : completions)
        if (completion) completion(picture, picture ? 0 : failedBytes);
}

void WebImageCache::State::deliver(Ticket ticket, const WebPictureRef& picture)
{
    auto found = waiters.find(ticket);
    // A cancelled ticket is already gone and gets nothing.
    if (found == waiters.end()) return;
    CountedCompletion completion = std::move(found->second.completion);
    waiters.erase(found);
    if (completion) completion(picture, 0);
}

WebImageCache& WebImageCache::shared()
{
    // The holder is never deleted, so no static destructor tears the cache down at exit.
    static std::unique_ptr<WebImageCache>* cache = new std::unique_ptr<WebImageCache>();
    std::string folder = AppPaths::cachesDir() + "/WebImageCache";
    // A changed caches folder replaces the cache with one for the new folder.
    if (!*cache || (*cache)->folder() != folder) *cache = std::make_unique<WebImageCache>(folder);
    return **cache;
}

WebImageCache::WebImageCache(std::string folder, size_t memoryEntries, size_t diskBytes)
    : state_(std::make_shared<State>())
{
    state_->cache = this;
    state_->folder = std::move(folder);
    // Zero entries is raised to one, which remember relies on.
    state_->memoryEntries = std::max<size_t>(memoryEntries, 1);
    state_->disk = std::make_shared<State::FolderBudget>(state_->folder, diskBytes);
    // Private like the rest of the data folder, also when an earlier version made it open.
    std::string error;
    if (!FileIo::makeFolder(state_->folder, &error))
        debugLog("WebImageCache: %s\n", error.c_str());
    else
        ::chmod(state_->folder.c_str(), 0700);
}

WebImageCache::~WebImageCache()
{
    cancelAllRequests();
    // Destroying the queue here, while state_ still lives, ends the worker before the state it was
    // made with.
    state_->worker.reset();   // lets a task under way finish; its result finds no state
}

WebPictureRef WebImageCache::cachedPicture(const std::string& url) { return state_->lookUp(url); }

WebImageCache::Ticket WebImageCache::load(const std::string& url, Completion completion)
{
    // The byte count is dropped for callers that take only the picture.
    return load(url, [completion = std::move(completion)](const WebPictureRef& picture, size_t) {
        if (completion) completion(picture);
    });
}

WebImageCache::Ticket WebImageCache::load(const std::string& url, CountedCompletion completion)
{
    // Tickets start at 1 and only grow.
    Ticket ticket = state_->nextTicket++;
    state_->waiters.emplace(ticket, State::Waiter{url, std::move(completion)});
    std::weak_ptr<State> self = state_;
    // An address the cache does not fetch is answered with null, still on a later pass.
    if (!isWebAddress(url)) {
        RunLoop::main().post([self, ticket] {
            if (auto state = self.lock()) state->deliver(ticket, nullptr);
        });
    } else if (WebPictureRef picture = state_->lookUp(url)) {
        RunLoop::main().post([self, ticket, picture] {
            if (auto state = self.lock()) state->deliver(ticket, picture);
        });
    } else if (!state_->inFlight.count(url)) {
        state_->start(url, self);
    }
    return ticket;
}

void WebImageCache::cancel(Ticket ticket) { state_->waiters.erase(ticket); }

size_t WebImageCache::waitingLoads() const { return state_->waiters.size(); }

void WebImageCache::prefetch(const std::string& url)
{
    // Checks byUrl directly, so prefetching a cached address does not change its recency.
    if (!isWebAddress(url) || state_->byUrl.count(url) || state_->inFlight.count(url)) return;
    state_->start(url, state_);
}

void WebImageCache::clearMemory()
{
    // Waiters, fetches under way and files on disk all stay.
    state_->recent.clear();
    state_->byUrl.clear();
}

std::optional<std::string> WebImageCache::readKept(const std::string& path)
{
    int errorNumber = 0;
    auto bytes = FileIo::readAtMost(path, TransferLimits::kPictureBytes, &errorNumber);
    if (!bytes) dropUnlessMissing(path, errorNumber);
    return bytes;
}

bool WebImageCache::keeps(const std::string& path)
{
    return FileIo::isPlainFileWithin(path, TransferLimits::kPictureBytes);
}

bool WebImageCache::isWebAddress(const std::string& url)
{
    auto startsWith = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

// The name is a fixed-length hex digest, whatever the address holds.
std::string WebImageCache::pathForUrl(const std::string& url) const { return state_->folder + "/" + md5Hex(url); }

const std::string& WebImageCache::folder() const { return state_->folder; }

void WebImageCache::handleRequest(FormRequest& request)
{
    // Replies still under way are ignored; only a finished one, failed or succeeded, goes on.
    if (!request.failed() && !request.succeeded()) return;
    std::string url = request.url();
    if (request.failed()) {
        // A failed reply still reports the bytes it brought in.
        state_->finish(url, nullptr, request.responseData().size());
        return;
    }
    // Checked and stored off the run loop; bytes that are not a picture are never kept.
    std::weak_ptr<State> self = state_;
    std::string path = pathForUrl(url);
    // The budget is captured by its own pointer, so it outlives State while a task is queued.
    state_->worker->async([self, disk = state_->disk, url, path, bytes = request.responseData()] {
        WebPictureRef picture = pictureOf(url, path, bytes);
        // Written beside and renamed over, every write checked: a reader never finds half a
        // picture under its name.
        std::string error;
        if (picture && !FileIo::writeAtomically(path, bytes, false, &error)) {
            debugLog("picture %s could not be stored: %s\n", url.c_str(), error.c_str());
            picture = nullptr;
        }
        std::vector<std::string> removed;
        // Only a picture actually written counts against the folder's bytes.
        if (picture) removed = disk->stored(path, bytes.size());
        RunLoop::main().post([self, url, picture, pulled = bytes.size(), removed = std::move(removed)] {
            auto state = self.lock();
            if (!state) return;
            // Pictures whose files were trimmed are forgotten first; the one just stored is never
            // among them.
            if (!removed.empty()) state->forgetFiles(removed);
            if (picture) state->remember(picture);
            state->finish(url, picture, pulled);
        });
    });
}

}  // namespace platform
