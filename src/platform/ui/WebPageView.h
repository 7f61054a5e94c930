#pragma once

#include "platform/ui/ScrollView.h"

#include <functional>
#include <memory>

namespace platform {

class HtmlPage;

// The scrolling part of a web view: draws the part of its page that shows and reports taps
// (in page coordinates); a finger that scrolls taps nothing.
class WebPageView : public ScrollView {
public:
    WebPageView();

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    // Shows the page (laid out), sizing the content to it.
    void setPage(std::shared_ptr<HtmlPage> page);
    void setTapHandler(std::function<void(Point)> handler) { tapped_ = std::move(handler); }

    void draw(Painter& painter, Rect dirty) override;
    void touchesBegan(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;

private:
    std::shared_ptr<HtmlPage> page_;
    std::function<void(Point)> tapped_;
    bool touching_ = false;
};

}  // namespace platform
