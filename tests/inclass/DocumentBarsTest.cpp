// The PDF page's own toolbar and page bar on their own: their frames, the close button and the
// page under a finger on the bar.
#include "inclass/DocumentPageBar.h"
#include "inclass/DocumentPageBarDelegate.h"
#include "inclass/DocumentToolbar.h"
#include "inclass/DocumentToolbarDelegate.h"
#include "platform/ui/Button.h"

#include "platform/ui/UiTestSupport.h"

#include <vector>

using namespace platform;

namespace {

class RecordingBarsDelegate : public DocumentToolbarDelegate, public DocumentPageBarDelegate {
public:
    void documentToolbarClose(DocumentToolbar&) override { ++closes; }
    void documentPageBarPicked(DocumentPageBar&, int page) override { pages.push_back(page); }
    int closes = 0;
    std::vector<int> pages;
};

class DocumentBarsTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        MainScreen::setBounds({0, 0, 568, 320});
        window->setFrame(MainScreen::bounds());
    }

    RecordingBarsDelegate delegate;
};

TEST_F(DocumentBarsTest, TheToolbarTops44AndThePageBarBottoms48)
{
    auto toolbar = make<DocumentToolbar>(Rect{0, 0, 568, 320}, &delegate);
    auto pageBar = make<DocumentPageBar>(Rect{0, 0, 568, 320}, 12, &delegate);
    EXPECT_EQ(toolbar->frame(), (Rect{0, 0, 568, 44}));
    EXPECT_EQ(pageBar->frame(), (Rect{0, 272, 568, 48}));
}

TEST_F(DocumentBarsTest, TheCloseButtonAsksTheDelegate)
{
    auto toolbar = make<DocumentToolbar>(Rect{0, 0, 568, 320}, &delegate);
    window->addSubview(toolbar);
    View* close = ViewQuery::findText(DocumentToolbar::kDone);
    ASSERT_NE(close, nullptr);
    UserInput::tap(*close);
    EXPECT_EQ(delegate.closes, 1);
}

// Twelve pages over 568 points: each page has 47.33 points of the bar.
TEST_F(DocumentBarsTest, ATouchEndingOnThePageBarPicksThePageUnderIt)
{
    auto pageBar = make<DocumentPageBar>(Rect{0, 0, 568, 320}, 12, &delegate);
    window->addSubview(pageBar);
    for (double x : {1.0, 47.0, 48.0, 284.0, 567.0}) UserInput::tap({x, 296});
    EXPECT_EQ(delegate.pages, (std::vector<int>{1, 1, 2, 7, 12}));
    // A finger that leaves the bar before it lifts picks nothing.
    UserInput::drag({100, 296}, {100, 200});
    EXPECT_EQ(delegate.pages.size(), 5u);
}

}  // namespace
