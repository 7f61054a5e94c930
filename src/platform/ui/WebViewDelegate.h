#pragma once

#include <string>

namespace platform {

class WebView;

// What a web view tells the one that shows it about its loads. Not owned by the view; a
// cleared delegate (or one that is gone) is never called.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // Asked before every load (loadRequest or a tapped link) with its absolute address; false
    // drops it and nothing is sent.
    virtual bool webViewShouldStartLoad(WebView&, const std::string& /*address*/) { return true; }
    virtual void webViewDidStartLoad(WebView&) {}
    // The page and its stylesheets are laid out and shown; pictures arrive later and only redraw.
    virtual void webViewDidFinishLoad(WebView&) {}
    // Transport failure, a status outside 200-299 or an address that is not http or https; what
    // was shown stays.
    virtual void webViewDidFailLoad(WebView&, const std::string& /*why*/) {}
};

}  // namespace platform
