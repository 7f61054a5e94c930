#include "support/RepeatedText.h"

#include "platform/base/TempFolder.h"
#include "platform/net/WebImageCache.h"
#include "platform/web/HtmlBounds.h"
#include "platform/web/HtmlPage.h"
#include "platform/web/PagePictures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace platform;

namespace {

// The engine gets a page within the limits as the server sent it, and one past them bounded;
// a page made again from a page's source gets what the first one got.
TEST(HtmlPageTest, TheEngineGetsAPageWithinTheLimitsAsItCameAndOnePastThemBounded)
{
    TempFolder folder;
    WebImageCache cache(folder / "pictures");
    auto pictures = std::make_shared<PagePictures>(cache);
    struct Case {
        std::string name, html;
        bool asItCame;
    };
    const Case cases[] = {
        {"within", "<!doctype html><p class=q>第1题 question</p><script>x()</script><div>choice</div>", true},
        {"past", "<p>question</p>" + repeatedText("<div>", 1000) + "choice", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HtmlPage page(c.html, "http://127.0.0.1:9/page.html", {}, pictures);
        ASSERT_FALSE(page.failed());
        page.layout({320, 568});
        EXPECT_NE(page.text().find("question"), std::string::npos);
        EXPECT_NE(page.text().find("choice"), std::string::npos);
        const HtmlPage::Source source = page.source();
        EXPECT_EQ(source.html == c.html, c.asItCame);
        EXPECT_EQ(source.html, HtmlBounds::bound(c.html));

        HtmlPage again(source);
        again.layout({320, 568});
        EXPECT_EQ(again.source().html, source.html);
        EXPECT_EQ(again.text(), page.text());
    }
}

}  // namespace
