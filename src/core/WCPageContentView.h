#pragma once

#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

#include <memory>

namespace platform {
class Button;
class ImageView;
}  // namespace platform

class PageDelegate;

// A page that shows a picture and tells its delegate its index when the picture is tapped.
class WCPageContentView : public platform::View {
public:
    using View::View;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    int indexPage() const { return indexPage_; }
    void setIndexPage(int index) { indexPage_ = index; }
    PageDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(PageDelegate* delegate) { delegate_ = delegate; }

    // Adds an image view of the frame, taking touches, with a clear button over all of it.
    void createImageView(platform::Rect frame);
    platform::ImageView* imgView() const { return imgView_.get(); }

    // The button's tap: clickPage with the page's index.
    void clickButton();

private:
    int indexPage_ = 0;
    platform::WeakRef<PageDelegate> delegate_;
    std::shared_ptr<platform::ImageView> imgView_;
};
