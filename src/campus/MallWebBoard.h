#pragma once

#include "core/BaseBoard.h"

#include <memory>
#include <string>

namespace platform {
class WebView;
}

// The credits mall's page (its lottery or its exchange) at the address the school server gave,
// under the common bar and its back button; nothing else of its own.
class MallWebBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    // Set before the screen is shown; loaded once.
    void setAddress(std::string address) { address_ = std::move(address); }
    const std::string& address() const { return address_; }
    platform::WebView* webView() const { return webView_.get(); }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);

private:
    void loadWebView();

    std::string address_;
    std::shared_ptr<platform::WebView> webView_;
};
