#include "platform/net/WebImageCache.h"

#include "platform/base/AppPaths.h"
#include "platform/base/FileIo.h"
#include "platform/base/Log.h"
#include "platform/base/Md5.h"
#include "platform/base/RunLoop.h"
#include "platform/base/SerialQueue.h"
#include "platform/net/FormRequest.h"
#include "platform/gfx/ImageProbe.h"

#include <fstream>
#include <list>
#include <map>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unordered_map>

namespace platform {

namespace {

bool isWebAddress(const std::string& url)
{
    auto startsWith = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

std::optional<std::string> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

WebPictureRef pictureOf(const std::string& url, const std::string& path, const std::string& bytes)
{
    std::optional<ImageInfo> info = probeImage(bytes);
    if (!info) return nullptr;
    auto picture = std::make_shared<WebPicture>();
    picture->url = url;
    picture->filePath = path;
    picture->format = info->format;
    picture->width = info->width;
    picture->height = info->height;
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
    std::unordered_map<std::string, std::list<WebPictureRef>::iterator> byUrl;

    struct Waiter {
        std::string url;
        Completion completion;
    };
    std::map<Ticket, Waiter> waiters;
    std::unordered_map<std::string, std::shared_ptr<FormRequest>> inFlight;
    Ticket nextTicket = 1;

    std::unique_ptr<SerialQueue> worker = std::make_unique<SerialQueue>();

    void remember(const WebPictureRef& picture);
    WebPictureRef lookUp(const std::string& url);
    void start(const std::string& url, std::weak_ptr<State> self);
    void fetch(const std::string& url);
    void finish(const std::string& url, const WebPictureRef& picture);
    void deliver(Ticket ticket, const WebPictureRef& picture);
};

void WebImageCache::State::remember(const WebPictureRef& picture)
{
    auto found = byUrl.find(picture->url);
    if (found != byUrl.end()) recent.erase(found->second);
    recent.push_front(picture);
    byUrl[picture->url] = recent.begin();
    while (recent.size() > memoryEntries) {
        byUrl.erase(recent.back()->url);
        recent.pop_back();
    }
}

WebPictureRef WebImageCache::State::lookUp(const std::string& url)
{
    auto found = byUrl.find(url);
    if (found == byUrl.end()) return nullptr;
    recent.splice(recent.begin(), recent, found->second);
    return *found->second;
}

// Disk first, off the run loop; the network when the disk has nothing usable.
void WebImageCache::State::start(const std::string& url, std::weak_ptr<State> self)
{
    inFlight.emplace(url, nullptr);
    std::string path = cache->pathForUrl(url);
    worker->async([self, url, path] {
        WebPictureRef picture;
        if (auto bytes = readFile(path)) picture = pictureOf(url, path, *bytes);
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
    auto request = FormRequest::get(cache, url);
    request->setReplyLimit(TransferLimits::kPictureBytes);
    inFlight[url] = request;
    request->send();
}

void WebImageCache::State::finish(const std::string& url, const WebPictureRef& picture)
{
    inFlight.erase(url);
    std::vector<Completion> completions;
    for (auto it = waiters.begin(); it != waiters.end();) {
        if (it->second.url == url) {
            completions.push_back(std::move(it->second.completion));
            it = waiters.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& completion : completions)
        if (completion) completion(picture);
}

void WebImageCache::State::deliver(Ticket ticket, const WebPictureRef& picture)
{
    auto found = waiters.find(ticket);
    if (found == waiters.end()) return;
    Completion completion = std::move(found->second.completion);
    waiters.erase(found);
    if (completion) completion(picture);
}

WebImageCache& WebImageCache::shared()
{
    static std::unique_ptr<WebImageCache>* cache = new std::unique_ptr<WebImageCache>();
    std::string folder = AppPaths::cachesDir() + "/WebImageCache";
    if (!*cache || (*cache)->folder() != folder) *cache = std::make_unique<WebImageCache>(folder);
    return **cache;
}

WebImageCache::WebImageCache(std::string folder, size_t memoryEntries) : state_(std::make_shared<State>())
{
    state_->cache = this;
    state_->folder = std::move(folder);
    state_->memoryEntries = std::max<size_t>(memoryEntries, 1);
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
    state_->worker.reset();   // lets a task under way finish; its result finds no state
}

WebPictureRef WebImageCache::cachedPicture(const std::string& url) { return state_->lookUp(url); }

WebImageCache::Ticket WebImageCache::load(const std::string& url, Completion completion)
{
    Ticket ticket = state_->nextTicket++;
    state_->waiters.emplace(ticket, State::Waiter{url, std::move(completion)});
    std::weak_ptr<State> self = state_;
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

void WebImageCache::prefetch(const std::string& url)
{
    if (!isWebAddress(url) || state_->byUrl.count(url) || state_->inFlight.count(url)) return;
    state_->start(url, state_);
}

void WebImageCache::clearMemory()
{
    state_->recent.clear();
    state_->byUrl.clear();
}

std::string WebImageCache::pathForUrl(const std::string& url) const { return state_->folder + "/" + md5Hex(url); }

const std::string& WebImageCache::folder() const { return state_->folder; }

void WebImageCache::handleRequest(FormRequest& request)
{
    if (!request.failed() && !request.succeeded()) return;
    std::string url = request.url();
    if (request.failed()) {
        state_->finish(url, nullptr);
        return;
    }
    // Checked and stored off the run loop; bytes that are not a picture are never kept.
    std::weak_ptr<State> self = state_;
    std::string path = pathForUrl(url);
    state_->worker->async([self, url, path, bytes = request.responseData()] {
        WebPictureRef picture = pictureOf(url, path, bytes);
        // Written beside and renamed over, every write checked: a reader never finds half a
        // picture under its name.
        std::string error;
        if (picture && !FileIo::writeAtomically(path, bytes, false, &error)) {
            debugLog("picture %s could not be stored: %s\n", url.c_str(), error.c_str());
            picture = nullptr;
        }
        RunLoop::main().post([self, url, picture] {
            auto state = self.lock();
            if (!state) return;
            if (picture) state->remember(picture);
            state->finish(url, picture);
        });
    });
}

}  // namespace platform
