// The PDF page on the test clock over a generated twelve-page lesson: its page reports to a
// recording delegate, the bar's hiding (also under the whiteboard), links, the whiteboard over it
// and the document's own bars, made but never shown.
#include "inclass/DocumentPageBar.h"
#include "inclass/DocumentToolbar.h"
#include "inclass/ListenMainBoard.h"
#include "inclass/PaintView.h"
#include "inclass/PaintViewController.h"
#include "inclass/ReaderPageView.h"
#include "inclass/ReaderViewController.h"
#include "inclass/ReaderViewControllerDelegate.h"
#include "platform/base/FileIo.h"
#include "platform/base/TempFolder.h"
#include "platform/base/UrlOpener.h"
#include "platform/media/pdf/PdfDocument.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/PhotoView.h"
#include "platform/ui/Window.h"
#include "platform/ui/ZoomScrollView.h"

#include "BuildPaths.h"

#include "WhiteboardHarness.h"

#include <fstream>
#include <map>
#include <iterator>

using namespace platform;

namespace {

const std::string kReading = std::string(SCHOOL_SIM_GENERATED_DIR) + "/course/reading-12.pdf";

struct Report {
    int page;
    bool isAutoTimer;
    bool operator==(const Report&) const = default;
};

class RecordingDelegate : public ReaderViewControllerDelegate {
public:
    void showCurrentPage(int page, bool isAutoTimer) override { reports.push_back({page, isAutoTimer}); }
    void dismissReaderViewController(ReaderViewController&) override { ++dismissals; }
    int dismissals = 0;
    std::vector<Report> take() { return std::exchange(reports, {}); }
    std::vector<Report> reports;
};

class RecordingReaderOpener : public UrlOpener {
protected:
    bool launch(const std::string& url) override
    {
        opened.push_back(url);
        return true;
    }

public:
    std::vector<std::string> opened;
};

class ReaderViewControllerTest : public WhiteboardHarness {
protected:
    void SetUp() override
    {
        WhiteboardHarness::SetUp();
        path = folder / "lesson.pdf";
        std::ifstream in(kReading, std::ios::binary);
        std::ofstream(path, std::ios::binary) << std::string(std::istreambuf_iterator<char>(in), {});
        // The in-class screen's stack, on which the resource browser pushes the page.
        stack = make<BoardStack>("root", ListenMainBoard::sharedInstance());
        window->setRootViewController(stack);
        opener = std::make_shared<RecordingReaderOpener>();
        UrlOpener::setShared(opener);
    }

    void TearDown() override
    {
        UrlOpener::setShared(nullptr);
        reader.reset();
        stack.reset();
        ListenMainBoard::resetSharedInstance();
        WhiteboardHarness::TearDown();
    }

    // Opens the page as the resource browser does.
    void open(int rememberedPage = 0)
    {
        if (rememberedPage) PdfDocument::open(path)->setPageNumber(rememberedPage);
        reader = ReaderViewController::create(PdfDocument::open(path));
        ASSERT_NE(reader, nullptr);
        reader->setDelegate(&delegate);
        reader->setDicSource(Value::dict({{"STATUS", "0"}, {"FLAG", "2"}, {"SUBJECT", Value::dict()}}));
        ListenMainBoard::sharedInstance()->stack()->push(reader, true);
        advance(BoardStack::kPushDuration);
    }

    // The switch button lies under the navigation bar while the bar shows.
    void openWhiteboard()
    {
        if (!stack->isNaviBarHidden()) advance(ReaderViewController::kFirstHide);
        ASSERT_NE(UserInput::tap(*reader->openBtn()), nullptr);
        ASSERT_NE(reader->paint(), nullptr);
    }

    // The test clock runs on until the page area has come to rest on the page (a long guard
    // only against a hang).
    void settleOn(int page)
    {
        ScrollView& area = *reader->pageScrollView();
        auto resting = [&] {
            return !area.isDragging() && !area.isDecelerating() && area.contentOffset().x == area.bounds().width * (page - 1);
        };
        for (int frame = 0; frame < 600 && !resting(); ++frame) advance(1.0 / 60);
        EXPECT_TRUE(resting()) << "not resting on page " << page;
    }

    // A single tap is recognised once no double tap can follow.
    void tapOnce(Point at)
    {
        UserInput::tap(at);
        advance(kDoubleTapWait);
    }

    static constexpr double kDoubleTapWait = 0.35;

    Point onPage(int page, Point pagePoint)
    {
        ReaderPageView* view = reader->pageView(page);
        Rect rect = view->pageRect();
        double scale = rect.width / reader->document().pageSize(page - 1).width;
        return view->convertToScreen({rect.x + pagePoint.x * scale, rect.y + pagePoint.y * scale});
    }

    TempFolder folder;
    std::string path;
    RecordingDelegate delegate;
    std::shared_ptr<RecordingReaderOpener> opener;
    std::shared_ptr<BoardStack> stack;
    std::shared_ptr<ReaderViewController> reader;
};

TEST_F(ReaderViewControllerTest, OpeningReportsTheRememberedPageOnce)
{
    for (int remembered : {0, 4}) {
        open(remembered);
        EXPECT_EQ(delegate.take(), (std::vector<Report>{{remembered ? remembered : 1, true}}));
        EXPECT_EQ(reader->currentPage(), remembered ? remembered : 1);
        EXPECT_EQ(MainScreen::bounds().size(), (Size{568, 320}));
        // The switch button keeps its distance from the right edge.
        EXPECT_EQ(reader->openBtn()->frame().x, 568 - ReaderViewController::kSwitchFromRight);
        stack->pop(false);
        advance(1);
    }
}

TEST_F(ReaderViewControllerTest, PageChangesAreReportedOnceAtOnce)
{
    open();
    delegate.take();
    UserInput::drag({400, 160}, {100, 160});
    settleOn(2);
    EXPECT_EQ(delegate.take(), (std::vector<Report>{{2, false}}));
    // Settling back on the same page reports nothing.
    UserInput::drag({300, 160}, {260, 160});
    settleOn(2);
    EXPECT_TRUE(delegate.take().empty());
    EXPECT_EQ(reader->currentPage(), 2);
    // The edge strips turn a page each way.
    tapOnce({560, 160});
    settleOn(3);
    EXPECT_EQ(delegate.take(), (std::vector<Report>{{3, false}}));
    tapOnce({10, 160});
    settleOn(2);
    EXPECT_EQ(delegate.take(), (std::vector<Report>{{2, false}}));
}

TEST_F(ReaderViewControllerTest, LinksJumpQuietlyOrOpenTheAddress)
{
    open();
    delegate.take();
    tapOnce(onPage(1, {130, 595}));
    EXPECT_EQ(opener->opened, (std::vector<std::string>{"https://example.com/lesson"}));
    tapOnce(onPage(1, {130, 695}));
    settleOn(3);
    EXPECT_EQ(reader->currentPage(), 3);
    EXPECT_TRUE(delegate.take().empty());
    advance(ReaderViewController::kReportInterval);
    EXPECT_EQ(delegate.take(), (std::vector<Report>{{3, true}}));
}

TEST_F(ReaderViewControllerTest, TheTimerReportsWhileShownAlsoUnderTheWhiteboard)
{
    open();
    delegate.take();
    ASSERT_NO_FATAL_FAILURE(openWhiteboard());
    EXPECT_TRUE(reader->openBtn()->isHidden());
    // A tap on the whiteboard is a stroke, not a tap on the page.
    UserInput::tap({300, 100});
    EXPECT_EQ(reader->paint()->paintView()->myallline().size(), 1u);
    advance(ReaderViewController::kReportInterval);
    EXPECT_EQ(delegate.take(), (std::vector<Report>{{1, true}}));
    stack->push(make<ViewController>(), false);
    advance(3 * ReaderViewController::kReportInterval);
    EXPECT_TRUE(delegate.take().empty());
    stack->pop(false);
    advance(0.01);
    EXPECT_EQ(delegate.take(), (std::vector<Report>{{1, true}}));
}

TEST_F(ReaderViewControllerTest, TheBarHidesFiveSecondsAfterLoadAndThreeAfterTheFirstTap)
{
    open();
    EXPECT_FALSE(stack->isNaviBarHidden());
    advance(ReaderViewController::kFirstHide);
    EXPECT_TRUE(stack->isNaviBarHidden());
    tapOnce({280, 60});
    EXPECT_FALSE(stack->isNaviBarHidden());
    // The second tap comes 2 s after the first; the hide still counts from the first.
    advance(2 - kDoubleTapWait);
    tapOnce({280, 60});
    advance(ReaderViewController::kTapHide - 2 - 0.01);
    EXPECT_FALSE(stack->isNaviBarHidden());
    advance(0.02);
    EXPECT_TRUE(stack->isNaviBarHidden());
    // A hide due after the page was popped leaves the stack's bar alone.
    tapOnce({280, 60});
    stack->pop(false);
    stack->setNaviBarHidden(false, false);
    advance(ReaderViewController::kTapHide);
    EXPECT_FALSE(stack->isNaviBarHidden());
}

// A page zooms as a photo does: a double tap in and out again, two fingers back out, and a
// page left behind is back at its size.
TEST_F(ReaderViewControllerTest, DoubleTapsZoomThePageOnScreen)
{
    open();
    auto zoomOf = [&](int page) { return static_cast<ZoomScrollView*>(reader->pageView(page)->superview())->zoomScale(); };
    // Double taps far enough apart not to run into one another.
    auto doubleTap = [&] {
        UserInput::tap({280, 160}, 2);
        advance(1);
    };
    doubleTap();
    EXPECT_EQ(zoomOf(1), PhotoView::kMaxZoomScale);
    doubleTap();
    EXPECT_EQ(zoomOf(1), 1);
    doubleTap();
    UserInput::twoFingerTap({280, 160}, 2);
    EXPECT_EQ(zoomOf(1), 1);
    doubleTap();
    tapOnce({560, 160});
    settleOn(2);
    EXPECT_EQ(zoomOf(1), 1);
    EXPECT_EQ(reader->currentPage(), 2);
}

TEST_F(ReaderViewControllerTest, APinchZoomsThePageAtTheFingers)
{
    open();
    auto* zoom = static_cast<ZoomScrollView*>(reader->pageView(1)->superview());
    Point fingers{420, 160};
    Point under = reader->pageView(1)->convertFromScreen(fingers);
    UserInput::pinch(fingers, 2, 2);
    EXPECT_DOUBLE_EQ(zoom->zoomScale(), 2);
    Point now = reader->pageView(1)->convertToScreen({under.x * 2, under.y * 2});
    EXPECT_NEAR(now.x, fingers.x, 0.5);
    EXPECT_NEAR(now.y, fingers.y, 0.5);
}

TEST_F(ReaderViewControllerTest, ASecondWhiteboardStartsEmpty)
{
    open();
    ASSERT_NO_FATAL_FAILURE(openWhiteboard());
    UserInput::tap({300, 100});
    auto first = sharedFrom(reader->paint());
    ASSERT_EQ(first->paintView()->myallline().size(), 1u);
    UserInput::tap(*first->openBt());
    EXPECT_EQ(first->view()->superview(), nullptr);
    EXPECT_FALSE(reader->openBtn()->isHidden());
    ASSERT_NO_FATAL_FAILURE(openWhiteboard());
    ASSERT_NE(reader->paint(), first.get());
    EXPECT_TRUE(reader->paint()->paintView()->myallline().empty());
}

// The picker covers the page: the bar is back when it closes and stays; the first touch on the
// whiteboard (the one that places the picture) hides it 3 s later, and the top band then takes
// strokes instead of the bar's back button.
TEST_F(ReaderViewControllerTest, AfterAPickTheFirstTouchOnTheWhiteboardHidesTheBar)
{
    TempFolder pictures;
    std::vector<uint8_t> rgb(640 * 480 * 3, 90);
    const std::string jpeg = ImageCodec::encodeJpeg(PixelImage(640, 480, rgb), 90);
    ASSERT_TRUE(FileIo::writeAtomically(pictures / "photo.jpg", jpeg, false));
    ImagePicker::setPicturesFolder(pictures.path());
    open();
    ASSERT_NO_FATAL_FAILURE(openWhiteboard());
    UserInput::tap(*ViewQuery::findText("图片"));
    advance(ActionSheet::kSlideDuration);
    ASSERT_NE(UserInput::tap(*ViewQuery::findText("相册")), nullptr);
    advance(1);
    auto thumbnails = ViewQuery::allOfClass("PixelImageView");
    ASSERT_EQ(thumbnails.size(), 1u);
    UserInput::tap(*thumbnails[0]);
    advance(1);
    ImagePicker::setPicturesFolder({});
    PaintViewController& paint = *reader->paint();
    ASSERT_TRUE(paint.isPlacing());
    EXPECT_FALSE(stack->isNaviBarHidden());
    advance(10);
    EXPECT_FALSE(stack->isNaviBarHidden());

    // Outside the picture (40, 200, 400 by 300): the picture goes out.
    UserInput::tap({500, 150});
    EXPECT_FALSE(paint.isPlacing());
    advance(ReaderViewController::kTapHide - 0.01);
    EXPECT_FALSE(stack->isNaviBarHidden());
    advance(0.02);
    EXPECT_TRUE(stack->isNaviBarHidden());

    UserInput::tap({20, 20});
    EXPECT_EQ(stack->topViewController(), reader.get());
    EXPECT_EQ(paint.paintView()->myallline().size(), 1u);
    auto all = actionsAfterFlush();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]["INFO"]["action"].toInt(), 4);
    EXPECT_EQ(all[1]["INFO"]["trajectory"]["serPointFs"], Value::array({"{20, 20}", "{20, 20}"}));
}

// The picker opened from the page on its side is shown upright: its bar, "取消" and rows of four
// photos lie inside the 320-point window, and "取消" closes it back to the page.
TEST_F(ReaderViewControllerTest, ThePickerFromThePageIsLaidOutUprightAndCancels)
{
    TempFolder pictures;
    std::vector<uint8_t> rgb(64 * 48 * 3, 90);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
        ASSERT_TRUE(FileIo::writeAtomically(pictures / name, ImageCodec::encodeJpeg(PixelImage(64, 48, rgb), 90), false));
    ImagePicker::setPicturesFolder(pictures.path());
    open();
    ASSERT_NO_FATAL_FAILURE(openWhiteboard());
    UserInput::tap(*ViewQuery::findText("图片"));
    advance(ActionSheet::kSlideDuration);
    ASSERT_NE(UserInput::tap(*ViewQuery::findText("相册")), nullptr);
    advance(1);
    Window::layoutAll();
    ImagePicker::setPicturesFolder({});
    ASSERT_EQ(MainScreen::bounds().size(), (Size{320, 568}));
    auto onScreen = [](View& view) {
        const Point at = view.convertToScreen({0, 0});
        return Rect{at.x, at.y, view.width(), view.height()};
    };
    auto inWindow = [](Rect r) { return r.x >= 0 && r.y >= 0 && r.maxX() <= 320 && r.maxY() <= 568; };
    View* cancel = ViewQuery::findText(ImagePicker::kCancelTitle);
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(inWindow(onScreen(*cancel))) << onScreen(*cancel).x;
    View* title = ViewQuery::findText("照片");
    ASSERT_NE(title, nullptr);
    EXPECT_DOUBLE_EQ(onScreen(*title).midX(), 160);
    auto thumbnails = ViewQuery::allOfClass("PixelImageView");
    ASSERT_EQ(thumbnails.size(), 5u);
    std::map<double, int> rows;
    for (View* thumbnail : thumbnails) {
        const Rect at = onScreen(*thumbnail);
        EXPECT_TRUE(inWindow(at)) << at.x << "," << at.y;
        ++rows[at.y];
    }
    EXPECT_EQ(rows.begin()->second, 4);
    EXPECT_EQ(rows.size(), 2u);

    ASSERT_NE(UserInput::tap(*cancel), nullptr);
    advance(1);
    Window::layoutAll();
    EXPECT_EQ(ViewQuery::findText(ImagePicker::kCancelTitle), nullptr);
    EXPECT_EQ(MainScreen::bounds().size(), (Size{568, 320}));
    EXPECT_FALSE(reader->paint()->isPlacing());
}

// The document's own toolbar (44 high, at the top) and page bar (48 high, at the bottom) are
// made for the page with it as their delegate, and never shown; what they ask still works.
TEST_F(ReaderViewControllerTest, TheDocumentsOwnBarsAreMadeButNeverShown)
{
    open();
    DocumentToolbar* toolbar = reader->documentToolbar();
    DocumentPageBar* pageBar = reader->pageBar();
    ASSERT_NE(toolbar, nullptr);
    ASSERT_NE(pageBar, nullptr);
    EXPECT_EQ(toolbar->superview(), nullptr);
    EXPECT_EQ(pageBar->superview(), nullptr);
    EXPECT_EQ(toolbar->frame(), (Rect{0, 0, 568, 44}));
    EXPECT_EQ(pageBar->frame(), (Rect{0, 320 - 48, 568, 48}));
    EXPECT_EQ(toolbar->delegate(), reader.get());
    EXPECT_EQ(pageBar->delegate(), reader.get());
    delegate.take();

    // Close goes to the opener's delegate, which closes nothing: the page stays.
    toolbar->doneButton()->sendActions(ControlEvent::TouchUpInside);
    EXPECT_EQ(delegate.dismissals, 1);
    EXPECT_EQ(stack->topViewController(), reader.get());
    // A jump from the page bar is quiet, as a link's: the next tick reports it.
    pageBar->delegate()->documentPageBarPicked(*pageBar, 5);
    settleOn(5);
    EXPECT_EQ(reader->currentPage(), 5);
    EXPECT_TRUE(delegate.take().empty());
    advance(ReaderViewController::kReportInterval);
    EXPECT_EQ(delegate.take(), (std::vector<Report>{{5, true}}));
}


// The page hides the status bar: its stack's bar starts at the top of the screen, and the
// whiteboard switch (W − 65, 30, 32, 32) reaches below the 44-point bar, so its lower part takes a
// tap while the bar shows.
TEST_F(ReaderViewControllerTest, TheBarStartsAtTheTopAndTheSwitchTakesATapBelowIt)
{
    open();
    Window::layoutAll();
    BoardStack* pageStack = reader->navigationController();
    ASSERT_NE(pageStack, nullptr);
    ASSERT_FALSE(pageStack->isNaviBarHidden());
    EXPECT_TRUE(StatusBar::isHidden());
    EXPECT_EQ(pageStack->naviBar()->screenFrame(), (Rect{0, 0, 568, 44}));
    const Point lowerPart{568 - 65 + 16, 52};
    View* hit = Window::hitTestScreen(lowerPart);
    while (hit && hit != reader->openBtn()) hit = hit->superview();
    EXPECT_EQ(hit, reader->openBtn());
    UserInput::tap(lowerPart);
    EXPECT_NE(reader->paint(), nullptr);
    EXPECT_FALSE(pageStack->isNaviBarHidden()) << "the bar still shows";

    // Back off the page, the status bar shows again and the bar lies below it.
    pageStack->pop(false);
    Window::layoutAll();
    EXPECT_FALSE(StatusBar::isHidden());
    EXPECT_EQ(pageStack->naviBar()->screenFrame().y, StatusBar::kHeight);
}

}  // namespace
