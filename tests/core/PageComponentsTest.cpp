#include "platform/ui/UiTestSupport.h"

#include "core/BBXScrollContentView.h"
#include "core/CVPageControlView.h"
#include "core/PageDelegate.h"
#include "core/WCPageContentView.h"
#include "platform/base/Value.h"
#include "platform/gfx/RecordingPainter.h"
#include "platform/ui/ImageView.h"

using namespace platform;

namespace {

using PageComponentsTest = UiTest;

std::vector<std::string> imagesDrawn(CVPageControlView& control)
{
    RecordingPainter painter;
    control.draw(painter, control.bounds());
    std::vector<std::string> images;
    for (const std::string& line : painter.lines())
        if (line.rfind("image ", 0) == 0) images.push_back(line);
    return images;
}

// Style 1: one 8 x 8 picture a page at its dot's place, the current page's "page_select"; a
// change of page draws the control again with the pictures swapped. Style 0 draws plain dots.
TEST_F(PageComponentsTest, APageControlOfStyleOneShowsItsDotsAsPictures)
{
    auto control = make<CVPageControlView>(Rect{0, 0, 100, 20});
    window->addSubview(control);
    control->setNumberOfPages(3);
    EXPECT_EQ(control->pageControlStyle(), 0);
    EXPECT_TRUE(imagesDrawn(*control).empty());

    control->setPageControlStyle(1);
    control->setCurrentPage(1);
    // Dots 7 points wide and 9 apart, centred in 100: the first at 30.5, each 8 x 8 from there.
    EXPECT_EQ(imagesDrawn(*control), (std::vector<std::string>{R"(image "page_normal" rect=30.5,6.5,8,8)",
                                                               R"(image "page_select" rect=46.5,6.5,8,8)",
                                                               R"(image "page_normal" rect=62.5,6.5,8,8)"}));
    control->setCurrentPage(2);
    EXPECT_EQ(imagesDrawn(*control)[2], R"(image "page_select" rect=62.5,6.5,8,8)");
    EXPECT_EQ(imagesDrawn(*control)[1], R"(image "page_normal" rect=46.5,6.5,8,8)");
}

struct Clicks : PageDelegate {
    void clickPage(int indexPage) override { pages.push_back(indexPage); }
    std::vector<int> pages;
};

// The picture takes touches through the clear button over it: a tap says the page's index.
TEST_F(PageComponentsTest, ATapOnAPagesPictureTellsItsIndex)
{
    auto page = make<WCPageContentView>(Rect{0, 0, 320, 200});
    window->addSubview(page);
    Clicks clicks;
    page->setDelegate(&clicks);
    page->setIndexPage(4);
    page->createImageView({20, 30, 100, 80});
    ASSERT_NE(page->imgView(), nullptr);
    EXPECT_EQ(page->imgView()->frame(), (Rect{20, 30, 100, 80}));
    EXPECT_TRUE(page->imgView()->isUserInteractionEnabled());
    UserInput::tap({110, 100});
    UserInput::tap({200, 100});
    EXPECT_EQ(clicks.pages, std::vector<int>{4});
}

struct ContentClicks : Responder, ContentPageReceiver {
    void clickContentPage(const Value& index) override { indexes.push_back(index); }
    std::vector<Value> indexes;
};

// Only a touch that begins inside the rectangle counts, and only a sender that takes it hears.
TEST_F(PageComponentsTest, ATouchInsideTheContentRectangleTellsTheSenderTheIndex)
{
    auto content = make<BBXScrollContentView>(Rect{0, 0, 320, 200});
    window->addSubview(content);
    auto sender = std::make_shared<ContentClicks>();
    content->setSender(sender.get());
    content->setIndex(7);
    content->setRectImage({10, 10, 100, 100});
    UserInput::tap({50, 50});
    UserInput::tap({150, 150});
    ASSERT_EQ(sender->indexes.size(), 1u);
    EXPECT_EQ(sender->indexes[0], Value(7));

    auto deaf = std::make_shared<Responder>();
    content->setSender(deaf.get());
    UserInput::tap({50, 50});
    EXPECT_EQ(sender->indexes.size(), 1u);
}

}  // namespace
