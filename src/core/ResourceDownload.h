#pragma once

#include "platform/ui/Responder.h"

#include <memory>
#include <string>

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
