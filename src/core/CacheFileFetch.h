#pragma once

#include "platform/net/RequestOwner.h"

#include <functional>
#include <memory>
#include <string>

// Fetches one file by its address and keeps it in the key-to-file cache under a key: one GET
// (ServerRequest::download, written to disk as it comes), the file moved in under the key only
// when the fetch succeeded. The outcome is
// told once; a fetch cancelled, or destroyed while running, tells nothing.
class CacheFileFetch : public platform::RequestOwner {
public:
    using Done = std::function<void(bool stored)>;

    CacheFileFetch(std::string url, std::string key, Done done);
    ~CacheFileFetch() override;

    void start();
    void cancel();
    bool running() const { return running_; }
    const std::string& url() const { return url_; }
    const std::string& key() const { return key_; }

    void handleRequest(platform::FormRequest& request) override;

private:
    std::string url_, key_;
    Done done_;
    bool running_ = false;
    std::shared_ptr<platform::FormRequest> request_;
};
