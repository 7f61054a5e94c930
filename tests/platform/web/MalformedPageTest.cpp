#include "BuildPaths.h"

#include "platform/net/WebImageCache.h"
#include "platform/gfx/RecordingPainter.h"
#include "platform/web/HtmlPage.h"
#include "platform/web/PagePictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>
#include <sstream>

using namespace platform;

namespace {

const std::filesystem::path kRegressions = std::filesystem::path(TEACHER_SOURCE_DIR) / "fuzz" / "regressions";
constexpr const char* kPageAddress = "http://127.0.0.1:9/pages/broken.html";
constexpr const char* kSheetAddress = "http://127.0.0.1:9/pages/broken.css";

std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::filesystem::path> inputsOf(const char* target)
{
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(kRegressions / target)) paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    return paths;
}

class MalformedPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() / ("malformed-page-" + std::to_string(::getpid()));
        cache_ = std::make_unique<WebImageCache>((folder_ / "pictures").string());
    }
    void TearDown() override
    {
        cache_.reset();
        std::filesystem::remove_all(folder_);
    }

    // The page as the web view takes it: parsed, laid out at a phone's width, drawn whole, read.
    // A page the engine cannot read must fail whole: nothing drawn, no text, no links.
    void runPage(const std::string& html, const HtmlPage::Stylesheets& sheets, const std::string& name)
    {
        HtmlPage page(html, kPageAddress, sheets, std::make_shared<PagePictures>(*cache_));
        page.layout({320, 568});
        RecordingPainter painter;
        page.draw(painter, {0, 0, 320, std::max(568.0, page.contentSize().height)});
        (void)page.linkAt({100, 10});
        const std::string& text = page.text();
        if (page.failed()) {
            EXPECT_EQ(painter.text(), "") << name;
            EXPECT_EQ(text, "") << name;
            EXPECT_EQ(page.linkAt({10, 10}), "") << name;
            EXPECT_FALSE(page.rectOfText("text")) << name;
        } else {
            EXPECT_NE(text.find("text"), std::string::npos) << name;
        }
        failed_[name] = page.failed();
    }

    std::filesystem::path folder_;
    std::unique_ptr<WebImageCache> cache_;
    std::map<std::string, bool> failed_;
};

// Stylesheets with broken at-rules, linked from a page: the engine throws on some of them, and
// the page then fails instead of ending the program. One has a selector run on past a stray
// parenthesis for 40 kilobytes, and two have closing braces that close nothing, which the
// engine took seconds and minutes over.
TEST_F(MalformedPageTest, LinkedStylesheetsWithBrokenAtRulesFailThePageOrLoadIt)
{
    const std::string html = "<html><head><link rel=\"stylesheet\" href=\"broken.css\"></head>"
                             "<body><p class=\"box\">text <a href=\"next.html\">link</a></p></body></html>";
    for (const auto& path : inputsOf("web_style"))
        runPage(html, {{kSheetAddress, readBytes(path)}}, path.filename().string());
    ASSERT_EQ(failed_.size(), 14u);
    EXPECT_TRUE(failed_["media-query-garbled.css"]);
    EXPECT_TRUE(failed_["media-query-brace.css"]);
    // A comment left open kept the engine's sheet parser busy for good: the page now loads.
    EXPECT_FALSE(failed_["comment-left-open-at-second-byte.css"]);
}

TEST_F(MalformedPageTest, PagesWithBrokenAtRulesInTheirStyleFailOrLoad)
{
    for (const auto& path : inputsOf("html_page")) runPage(readBytes(path), {}, path.filename().string());
    ASSERT_EQ(failed_.size(), 7u);
    EXPECT_FALSE(failed_["svg-style-comment-left-open.html"]);
    EXPECT_TRUE(failed_["media-query-garbled.html"]);
}

// A stylesheet that imports itself, or two that import each other, would have the engine read
// them again without end: each sheet is read once a page, and its rules apply.
TEST_F(MalformedPageTest, StylesheetsImportingThemselvesOrEachOtherAreReadOnce)
{
    constexpr const char* kOther = "http://127.0.0.1:9/pages/other.css";
    const std::string html = "<html><head><link rel=\"stylesheet\" href=\"broken.css\"></head>"
                             "<body><p class=\"box\">text</p><p class=\"far\">text</p></body></html>";
    const std::string selfImports = "@import url(broken.css);\n@import url();\n@import url(broken.css);\n.box{margin-top:40px}";
    const std::string importsOther = "@import url(other.css);\n@import url(other.css);\n.box{margin-top:40px}";
    const std::string importsBack = "@import url(broken.css);\n@import url(broken.css);\n.far{margin-top:300px}";
    const HtmlPage::Stylesheets cases[] = {
        {{kSheetAddress, selfImports}},
        {{kSheetAddress, importsOther}, {kOther, importsBack}},
    };
    for (const auto& sheets : cases) {
        HtmlPage page(html, kPageAddress, sheets, std::make_shared<PagePictures>(*cache_));
        ASSERT_FALSE(page.failed());
        page.layout({320, 568});
        const std::optional<Rect> box = page.rectOfText("text");
        ASSERT_TRUE(box.has_value());
        EXPECT_GE(box->y, 40) << "the sheet's own rule applies";
        if (sheets.size() == 2) {
            EXPECT_GE(page.contentSize().height, 300) << "the imported sheet's rule applies";
        }
    }
}

// A page that fails later, when laid out again at another width, draws nothing from then on.
TEST_F(MalformedPageTest, AnUnreadablePageStaysUnreadable)
{
    HtmlPage page(readBytes(kRegressions / "html_page" / "media-query-brace.html"), kPageAddress, {},
                  std::make_shared<PagePictures>(*cache_));
    ASSERT_TRUE(page.failed());
    for (double width : {320.0, 1024.0}) {
        page.layout({width, 568});
        EXPECT_EQ(page.contentSize().height, 0);
        RecordingPainter painter;
        page.draw(painter, {0, 0, width, 568});
        EXPECT_EQ(painter.text(), "");
    }
}

}  // namespace
