#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Responder.h"

#include <cstddef>
#include <memory>
#include <string>

namespace platform {

// One picture of a full-screen photo browser: its address, the thumbnail it grows from and
// shrinks back into, an optional description, and its place in the browser.
class PhotoItem {
public:
    const std::string& url() const { return url_; }
    void setUrl(std::string url) { url_ = std::move(url); }
    // Held weakly: the thumbnail's screen may go while the browser is open.
    ImageView* srcImageView() const { return srcImageView_.get(); }
    void setSrcImageView(ImageView* view) { srcImageView_ = view; }
    const std::string& strDescription() const { return strDescription_; }
    void setStrDescription(std::string text) { strDescription_ = std::move(text); }

    size_t index() const { return index_; }
    void setIndex(size_t index) { index_ = index; }
    // The picture the browser opens at grows out of its thumbnail; the others just show.
    bool firstShow() const { return firstShow_; }
    void setFirstShow(bool first) { firstShow_ = first; }

private:
    std::string url_;
    WeakRef<ImageView> srcImageView_;
    std::string strDescription_;
    size_t index_ = 0;
    bool firstShow_ = false;
};

using PhotoItemRef = std::shared_ptr<PhotoItem>;

}  // namespace platform
