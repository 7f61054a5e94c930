#pragma once

#include "platform/ui/PreviewController.h"

#include <functional>
#include <string>

// The file preview's one item: the local file at `path`. What is to become of a file the
// preview cannot open is its owner's to say (a cached download is dropped).
class PreviewDataSource : public platform::PreviewControllerDataSource {
public:
    void setPath(std::string path) { path_ = std::move(path); }
    const std::string& path() const { return path_; }
    void setCannotOpen(std::function<void()> cannotOpen) { cannotOpen_ = std::move(cannotOpen); }

    int numberOfPreviewItems(platform::PreviewController&) override { return 1; }
    std::string previewItemPath(platform::PreviewController&, int) override { return path_; }
    void previewItemCannotOpen(platform::PreviewController&, int) override
    {
        if (cannotOpen_) cannotOpen_();
    }

private:
    std::string path_;
    std::function<void()> cannotOpen_;
};
