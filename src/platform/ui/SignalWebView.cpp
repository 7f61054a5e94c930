/*
 * Registers SignalWebView's class info with WebView as its parent.
 */
#include "platform/ui/SignalWebView.h"

namespace platform {

const ClassInfo& SignalWebView::classInfo()
{
    static const ClassInfo info("SignalWebView", &WebView::classInfo());
    return info;
}

}  // namespace platform
