#pragma once

#include "platform/ui/View.h"
#include "platform/ui/WebViewDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class HtmlPage;
class PageBuilder;
class PageLoad;
class ScrollView;
class WebPageView;

// A web page from a server: loaded with a plain GET (http and https only, for the page, its
// redirects, links, pictures and stylesheets alike), laid out at the view's width, scrolled like
// our scroll views. A tapped link asks the delegate with its absolute address, then loads in the
// same view. Scripts never run; no forms, frames, video, audio, cookies, history, zoom or
// selection.
//
// A new load silences the one it replaces (its page is never shown); a failed one leaves what
// was shown. The view's text is the page's text.
//
// Pages are laid out off the run loop: a load is under way until its page arrives laid out, and
// a page laid out again (at a new width, or once a picture's size is known) shows as it was
// until the new layout arrives.
class WebView : public View {
public:
    WebView();
    explicit WebView(Rect frame);
    ~WebView() override;

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    void loadRequest(const std::string& address);
    void stopLoading();
    bool isLoading() const { return load_ != nullptr; }

    void setDelegate(WebViewDelegate* delegate) { delegate_ = delegate; }
    WebViewDelegate* delegate() const { return delegate_.get(); }

    ScrollView& scrollView() const;
    // The address of the page shown, after redirects; empty before the first page.
    std::string pageAddress() const;

    std::string displayText() const override;
    // Where the first occurrence of the text on the page lies, in this view's coordinates (as
    // scrolled now), or nothing when the page does not show it.
    std::optional<Rect> rectOfText(std::string_view text) const;

    void layoutSubviews() override;

private:
    void begin(const std::string& address);
    void show(std::shared_ptr<HtmlPage> page);
    void retireLoad();
    void linkTapped(Point pagePoint);
    void pictureArrived();
    // Lays the page shown out again at the view's width, off the run loop; once more after
    // the layout under way when one is.
    void layOutAgain();
    void laidOutAgain(std::shared_ptr<HtmlPage> page, double width);

    std::shared_ptr<WebPageView> pageView_;
    std::shared_ptr<PageLoad> load_;
    std::shared_ptr<HtmlPage> page_;
    std::unique_ptr<PageBuilder> relayout_;
    bool relayoutAgain_ = false;
    double loadWidth_ = 0;      // the width the load in progress lays its page out at
    double laidOutWidth_ = 0;   // the width the page shown is laid out at
    WeakRef<WebViewDelegate> delegate_;
};

}  // namespace platform
