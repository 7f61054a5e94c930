/*
 * Starts one CacheFileFetch per resource, stored under md5Hex of its address. Completion comes
 * back through finished, which dismisses the tip and then either alerts or tells the delegate.
 * openCached reads the cached file back as a PDF off the run loop.
 */
#include "core/ResourceDownload.h"

#include "core/CacheFileFetch.h"
#include "core/ReplyHandler.h"
#include "core/ResourceDownloadDelegate.h"
#include "platform/base/KeyFileCache.h"
#include "platform/base/Md5.h"
#include "platform/media/pdf/PdfDocument.h"
#include "platform/ui/AlertBox.h"

using namespace platform;

ResourceDownload::ResourceDownload() = default;
ResourceDownload::~ResourceDownload() = default;

std::string ResourceDownload::cacheKey(const std::string& address) { return md5Hex(address); }

void ResourceDownload::openCached(const std::string& address, const std::string& type,
                                  std::function<void(std::shared_ptr<PdfDocument>)> done)
{
    const std::string key = cacheKey(address);
    // Only these two spellings count as the PDF type; any other spelling keeps a file that does
    // not open.
    const bool typedPdf = type == "pdf" || type == "PDF";
    PdfDocument::openAsync(KeyFileCache::shared().pathForKey(key),
                           [key, typedPdf, done = std::move(done)](std::shared_ptr<PdfDocument> document) {
                               // The key is removed before `done` runs, so `done` already sees the
                               // cache without the damaged file.
                               if (!document && typedPdf) KeyFileCache::shared().remove(key);
                               done(std::move(document));
                           });
}

void ResourceDownload::downloadResource(const std::string& address)
{
    strResource_ = address;
    // The callback captures this; fetch_ is owned here, so the pointer is valid for as long as the
    // fetch exists.
    fetch_ = std::make_unique<CacheFileFetch>(address, cacheKey(address), [this](bool stored) { finished(stored); });
    fetch_->start();
}

void ResourceDownload::cancelRequests()
{
    if (fetch_) fetch_->cancel();
}

// False before the first download and once the fetch has stopped.
bool ResourceDownload::isDownloading() const { return fetch_ && fetch_->running(); }

// The delegate may drop this download from its callback: nothing here is touched after it.
void ResourceDownload::finished(bool stored)
{
    ReplyHandler::dismissTip();
    if (!stored) {
        AlertBox::showMessage(kFailureAlert);
        return;
    }
    // Copied first, because the delegate may destroy this download and a reference into
    // strResource_ would dangle.
    const std::string address = strResource_;
    if (ResourceDownloadDelegate* delegate = delegate_.get()) delegate->downloadSuccess(address);
}
