#pragma once

#include "platform/ui/PreviewController.h"

#include <string>

// The file preview's one item: the local file at `path`.
class PreviewDataSource : public platform::PreviewControllerDataSource {
public:
    void setPath(std::string path) { path_ = std::move(path); }
    const std::string& path() const { return path_; }

    int numberOfPreviewItems(platform::PreviewController&) override { return 1; }
    std::string previewItemPath(platform::PreviewController&, int) override { return path_; }

private:
    std::string path_;
};
