#pragma once

#include "inclass/DocumentPageBarDelegate.h"
#include "inclass/DocumentToolbarDelegate.h"
#include "inclass/paintDelegate.h"
#include "platform/base/Value.h"
#include "platform/media/pdf/PdfLink.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

#include <map>
#include <memory>
#include <vector>

namespace platform {
class Button;
class Control;
class PdfDocument;
class Timer;
class ZoomScrollView;
}  // namespace platform

class DocumentPageBar;
class DocumentToolbar;
class PaintViewController;
class ReaderPageView;
class ReaderViewControllerDelegate;

// The PDF page: one document page by page, its page reported to the delegate at every page
// change and every 30 s, and a switch button that lays the whiteboard over it. The document's
// own toolbar and page bar are made but kept off the screen: the page shows only the page.
class ReaderViewController : public platform::ViewController,
                             public platform::ScrollViewDelegate,
                             public paintDelegate,
                             public DocumentToolbarDelegate,
                             public DocumentPageBarDelegate {
public:
    static constexpr double kReportInterval = 30.0;
    static constexpr double kFirstHide = 5.0;
    static constexpr double kTapHide = 3.0;
    static constexpr double kEdgeStrip = 48;
    static constexpr double kSwitchFromRight = 65;

    // None without a document.
    static std::shared_ptr<ReaderViewController> create(std::shared_ptr<platform::PdfDocument> document);
    explicit ReaderViewController(std::shared_ptr<platform::PdfDocument> document);
    ~ReaderViewController() override;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void setDelegate(ReaderViewControllerDelegate* delegate);
    void setDicSource(const platform::Value& dict) { dicSource_ = dict; }
    const platform::Value& dicSource() const { return dicSource_; }

    platform::PdfDocument& document() const { return *document_; }
    int currentPage() const { return currentPage_; }
    platform::ScrollView* pageScrollView() const { return theScrollView_.get(); }
    platform::Button* openBtn() const { return openBtn_.get(); }
    PaintViewController* paint() const { return paint_.get(); }
    DocumentToolbar* documentToolbar() const { return documentToolbar_.get(); }
    DocumentPageBar* pageBar() const { return pageBar_.get(); }
    ReaderPageView* pageView(int page) const;

    // paintDelegate: the whiteboard closed.
    void showViewsAndBtn() override;
    // paintDelegate: counts as the page's next tap for hiding the bar.
    void whiteboardTouched() override;
    void paintViewDisapperence(platform::Control& sender);
    // The document's bars: close asks the delegate to dismiss the screen; a page jump is quiet,
    // as a link's is.
    void documentToolbarClose(DocumentToolbar& toolbar) override;
    void documentPageBarPicked(DocumentPageBar& pageBar, int page) override;
    void showDocumentPage(int page);

    unsigned supportedOrientations() const override { return platform::OrientationLandscapeRight; }
    bool shouldAutorotate() const override { return false; }
    bool prefersStatusBarHidden() const override { return true; }

    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;
    void scrollViewDidEndScrollingAnimation(platform::ScrollView& scrollView) override;

protected:
    void load() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    std::shared_ptr<platform::PdfDocument> document_;
    platform::WeakRef<ReaderViewControllerDelegate> delegate_;
    platform::Value dicSource_;
    std::shared_ptr<platform::Timer> sendPageNoTimer_;
    std::shared_ptr<PaintViewController> paint_;
    std::shared_ptr<platform::Button> openBtn_;
    std::shared_ptr<platform::ScrollView> theScrollView_;
    std::shared_ptr<DocumentToolbar> documentToolbar_;
    std::shared_ptr<DocumentPageBar> pageBar_;
    std::map<int, std::shared_ptr<ReaderPageView>> contentViews_;
    int currentPage_ = 0;
    int minimumPage_ = 1;
    int maximumPage_ = 0;
    double scrollViewOutset_ = 4.0;
    platform::Size laidOutSize_;

    void backViewController();
    void didDisapperence();
    void scheduleHide(double delay);
    void startSendPageNoTimer();
    void sendPageNo();
    bool isCurrentViewControllerVisible() const;
    void handleScrollViewDidEnd(platform::ScrollView& scrollView);
    void showDocument();
    void layoutPages();
    void updatePageViews();
    void singleTap(platform::Point screen);
    static platform::ZoomScrollView& zoomOf(ReaderPageView& pageView);
    void resetOtherZooms();
    void doubleTap();
    void twoFingerDoubleTap();
    void followLink(platform::Point screen);
    void followLinkAt(const std::vector<platform::PdfLink>& links, platform::Point at);
    void scrollToPage(int page);
};
