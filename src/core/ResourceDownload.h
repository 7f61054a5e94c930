#pragma once

#include "platform/ui/Responder.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class PdfDocument;
}

class CacheFileFetch;
class ResourceDownloadDelegate;

// Fetches one teaching resource into the key-to-file cache, under md5Hex of its address, for
// the in-class resources and a teacher's page. It ends the loading tip its caller showed; a
// failure shows the download alert. The delegate is not owned: one that has gone is not told.
class ResourceDownload {
public:
    static constexpr const char* kFailureAlert = "资源加载失败，请检查网络或者资源是否存在!";

    ResourceDownload();
    ~ResourceDownload();

    static std::string cacheKey(const std::string& address);
    // Opens the file cached for the address as a PDF off the run loop; `done` gets the document
    // on the run loop, or null for a file that does not open. A resource of the PDF type
    // (`type`, its resExtName) that does not open is a damaged download, which leaves the
    // cache so that the next tap downloads it again; a file of another type stays.
    static void openCached(const std::string& address, const std::string& type,
                           std::function<void(std::shared_ptr<platform::PdfDocument>)> done);

    void setDelegate(ResourceDownloadDelegate* delegate) { delegate_ = delegate; }
    ResourceDownloadDelegate* delegate() const { return delegate_.get(); }

    // Replaces any fetch still running.
    void downloadResource(const std::string& address);
    // Stops the fetch; nothing is stored and nothing is told.
    void cancelRequests();
    bool isDownloading() const;
    const std::string& strResource() const { return strResource_; }

private:
    void finished(bool stored);

    std::string strResource_;
    platform::WeakRef<ResourceDownloadDelegate> delegate_;
    std::unique_ptr<CacheFileFetch> fetch_;
};
