/*
 * Downloads one file at a time. start cancels any earlier request, and handleRequest ignores
 * replies from any request but the current one. When a request finishes, a successful response
 * file is handed to KeyFileCache under the key, and done is then called once with whether it was
 * stored.
 */
#include "core/CacheFileFetch.h"

#include "core/ServerRequest.h"
#include "platform/base/KeyFileCache.h"
#include "platform/net/FormRequest.h"

using namespace platform;

CacheFileFetch::CacheFileFetch(std::string url, std::string key, Done done)
    : url_(std::move(url)), key_(std::move(key)), done_(std::move(done))
{
}

CacheFileFetch::~CacheFileFetch() { cancel(); }

void CacheFileFetch::start()
{
    cancel();
    running_ = true;
    request_ = ServerRequest::download(this, url_);
}

void CacheFileFetch::cancel()
{
    // running_ is cleared first, so any reply that still arrives is ignored.
    running_ = false;
    if (auto request = std::exchange(request_, nullptr)) request->cancel();
}

void CacheFileFetch::handleRequest(FormRequest& request)
{
    if (!running_ || &request != request_.get()) return;
    if (!request.failed() && !request.succeeded()) return;
    // State is cleared before done runs, so the callback may call start again.
    running_ = false;
    request_.reset();
    bool stored = request.succeeded() && KeyFileCache::shared().adopt(key_, request.takeResponseFile());
    // The owner may drop this fetch from its callback: nothing here is touched after it.
    Done done = done_;
    done(stored);
}
