#pragma once

#include "platform/ui/WebView.h"

namespace platform {

// A web view under the name the notice pages use; it reports nothing of its own.
class SignalWebView : public WebView {
public:
    using WebView::WebView;
    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }
};

}  // namespace platform
