#include "support/HangGuard.h"
#include "support/PeakMemory.h"
#include "support/RepeatedText.h"
#include "support/ScreenHarness.h"
#include "support/TinyPng.h"
#include "support/ZeroRowsPng.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "platform/base/RunLoop.h"
#include "platform/render/Snapshot.h"
#include "platform/render/ViewRenderer.h"
#include "platform/gfx/RecordingPainter.h"
#include "platform/ui/BundlePictures.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SignalWebView.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "platform/base/TempFolder.h"
#include "platform/net/TransferLimits.h"
#include "platform/net/WebImageCache.h"
#include "platform/web/HtmlBounds.h"
#include "platform/web/HtmlPage.h"
#include "platform/web/PageBuilder.h"
#include "platform/web/PageFetches.h"
#include "platform/web/PageLoad.h"
#include "platform/web/PagePictures.h"
#include "platform/web/PageStylesheet.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iconv.h>
#include <mutex>
#include <set>
#include <sys/resource.h>

using namespace platform;
using schoolsim::SimReply;
using schoolsim::SimScript;

namespace {

// Writes down what a web view tells it, as one trace string, and the addresses it was asked.
class WebTraceDelegate : public WebViewDelegate {
public:
    std::string trace;
    std::vector<std::string> asked;
    bool allows = true;

    bool webViewShouldStartLoad(WebView&, const std::string& address) override
    {
        asked.push_back(address);
        return allows;
    }
    void webViewDidStartLoad(WebView&) override { note("start"); }
    void webViewDidFinishLoad(WebView&) override { note("finish"); }
    void webViewDidFailLoad(WebView&, const std::string&) override { note("fail"); }
    bool ended() const { return trace.ends_with("finish") || trace.ends_with("fail"); }

private:
    void note(const char* what) { trace += (trace.empty() ? "" : ",") + std::string(what); }
};

std::string toGbk(const std::string& utf8)
{
    iconv_t cd = iconv_open("GBK", "UTF-8");
    std::string out(utf8.size() * 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    char* to = out.data();
    size_t inLeft = utf8.size(), outLeft = out.size();
    iconv(cd, &in, &inLeft, &to, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// The most memory the process has held so far, in megabytes.
long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

const char* kQuestionPage = R"(<html><head><title>测验</title><link rel="stylesheet" href="css/page.css"></head>
<body><p class="q">第一题 Question one</p><img src="../files/dot.png"><p><a href="next.html?id=2">下一题</a></p></body></html>)";

// Holds the HTML engine's thread for as long as it lives.
struct EngineHold {
    EngineHold() { PageBuilder::holdForTest(true); }
    ~EngineHold() { PageBuilder::holdForTest(false); }
    EngineHold(const EngineHold&) = delete;
    EngineHold& operator=(const EngineHold&) = delete;
};

class WebViewTest : public ScreenHarness {
protected:
    // A task posted now runs: nothing holds the loop.
    [[nodiscard]] bool loopTurns()
    {
        bool ran = false;
        RunLoop::main().post([&ran] { ran = true; });
        return pumpUntil([&ran] { return ran; });
    }
    void SetUp() override
    {
        ScreenHarness::SetUp();
        // The engine is idle: no build of an earlier test is still at it.
        ASSERT_TRUE(engineIdle());
        web_ = make<WebView>(Rect(0, 0, 320, 480));
        web_->setDelegate(&delegate_);
        window()->addSubview(web_);
    }
    void TearDown() override
    {
        if (web_) web_->removeFromSuperview();
        web_.reset();
        // Every build this test left (views gone, holds let go) ends before the next test.
        PageBuilder::holdForTest(false);
        EXPECT_TRUE(engineIdle());
        ScreenHarness::TearDown();
    }
    // Waits until no build is under way, dropped ones the engine is still at included: the
    // engine's step ends and its build ends on the run loop.
    [[nodiscard]] bool engineIdle()
    {
        return pumpUntil([] { return PageBuilder::underWay() == 0; }, hangGuard(std::chrono::minutes(2)));
    }

    std::string url(const std::string& path) const { return const_cast<WebViewTest*>(this)->sim().http().baseUrl() + path; }
    void serve(const std::string& path, const std::string& body, const std::string& type = "text/html;charset=UTF-8")
    {
        sim().http().script(path, SimScript::replyWith(SimReply::text(body, type)).always());
    }
    // The picture waits until released, so that it arrives after the page has finished.
    void serveQuestionPage()
    {
        serve("pages/a/test.html", kQuestionPage);
        serve("pages/a/css/page.css", ".q { color: #FF0000; font-weight: bold; }", "text/css");
        sim().http().script("pages/files/dot.png",
                            SimScript::replyWith(SimReply::text(tinyPng(40, 30), "image/png")).stallFirst().always());
    }
    void load(const std::string& address)
    {
        const size_t before = delegate_.trace.size();
        web_->loadRequest(address);
        ASSERT_TRUE(pumpUntil([&] { return delegate_.trace.size() > before && delegate_.ended(); }))
            << delegate_.trace;
    }
    std::string drawn()
    {
        RecordingPainter painter;
        web_->layoutIfNeeded();
        drawViewTree(*web_, painter);
        return painter.text();
    }
    Point screenPointOf(const std::string& text)
    {
        auto rect = web_->rectOfText(text);
        EXPECT_TRUE(rect) << text;
        return rect ? web_->convertToScreen({rect->midX(), rect->midY()}) : Point{};
    }

    WebTraceDelegate delegate_;
    std::shared_ptr<WebView> web_;
};

TEST_F(WebViewTest, PageShowsItsTextInTheStylesheetsColourAndFetchesItsPictureOnce)
{
    serveQuestionPage();
    load(url("pages/a/test.html"));
    EXPECT_EQ(delegate_.trace, "start,finish");
    EXPECT_EQ(web_->displayText(), "第一题 Question one\n下一题");
    EXPECT_EQ(web_->pageAddress(), url("pages/a/test.html"));
    EXPECT_EQ(requestsTo("pages/a/css/page.css").size(), 1u);

    // The picture lays the page out again when its size arrives, and then draws.
    const double heightBefore = web_->scrollView().contentSize().height;
    EXPECT_EQ(drawn().find("dot.png"), std::string::npos);
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount("pages/files/dot.png") == 1; }));
    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return web_->scrollView().contentSize().height > heightBefore; }));
    const std::string lines = drawn();
    EXPECT_NE(lines.find("image \"" + url("pages/files/dot.png") + "\" rect=8,56,40,30"), std::string::npos) << lines;
    for (const std::string word : {"第", "Question"}) {
        const size_t at = lines.find(word);
        ASSERT_NE(at, std::string::npos) << lines;
        const std::string line = lines.substr(at, lines.find('\n', at) - at);
        EXPECT_NE(line.find("color=#FF0000FF"), std::string::npos) << line;
    }
    EXPECT_LT(lines.find("Question"), lines.find("下"));
    pumpFor();
    EXPECT_EQ(requestsTo("pages/files/dot.png").size(), 1u);
    EXPECT_EQ(delegate_.trace, "start,finish");
}

TEST_F(WebViewTest, TappedLinkAsksWithItsAbsoluteAddressThenLoadsUnlessRefused)
{
    serveQuestionPage();
    serve("pages/a/next.html", "<p>第二题</p>");
    for (bool allows : {false, true}) {
        SCOPED_TRACE(allows);
        load(url("pages/a/test.html"));
        delegate_.asked.clear();
        delegate_.allows = allows;
        sim().http().clearRequests();
        tap(screenPointOf("下一题"));
        EXPECT_EQ(delegate_.asked, std::vector<std::string>{url("pages/a/next.html?id=2")});
        if (allows) {
            ASSERT_TRUE(pumpUntil([&] { return web_->displayText() == "第二题"; }));
            EXPECT_EQ(requestsTo("pages/a/next.html").size(), 1u);
        } else {
            pumpFor();
            EXPECT_TRUE(requestsTo("pages/a/next.html").empty());
            EXPECT_EQ(web_->displayText(), "第一题 Question one\n下一题");
        }
        delegate_.allows = true;
    }
}

TEST_F(WebViewTest, AddressesOtherThanHttpAreNeverFetched)
{
    serve("pages/ok.html", "<p>shown</p>");
    load(url("pages/ok.html"));
    sim().http().script("pages/to-file", SimScript::redirect("file:///etc/hostname").always());
    struct Case {
        std::string address;
    };
    const std::vector<Case> refused = {
        {"file:///etc/hostname"},
        {"ftp://127.0.0.1:" + std::to_string(sim().http().port()) + "/pages/ok.html"},
        {"javascript:alert(1)"},
        {"data:text/html,<p>data</p>"},
        {url("pages/to-file")},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.address);
        delegate_.trace.clear();
        load(c.address);
        EXPECT_EQ(delegate_.trace, "start,fail");
        EXPECT_EQ(web_->displayText(), "shown");
    }
    EXPECT_EQ(requestsTo("pages/ok.html").size(), 1u);

    // Pictures and stylesheets on file: are skipped; the page still finishes.
    serve("pages/local.html",
          "<link rel=\"stylesheet\" href=\"file:///etc/x.css\"><p>local</p><img src=\"file:///tmp/x.png\">"
          "<div style=\"background-image:url(file:///tmp/y.png);height:9px\"></div>");
    delegate_.trace.clear();
    load(url("pages/local.html"));
    EXPECT_EQ(delegate_.trace, "start,finish");
    pumpFor();
    EXPECT_EQ(drawn().find("file:"), std::string::npos);
}

// A page's stylesheets, pictures and links are found where the page ended up (after redirects),
// or under its <base> when it names one.
TEST_F(WebViewTest, RelativeAddressesResolveAgainstTheFinalAddressOrTheBase)
{
    sim().http().script("pages/moved", SimScript::redirect(url("pages/b/landed.html")).always());
    const std::string body = "<p class=\"x\">到达</p><img src=\"pic.png\"><p><a href=\"next.html\">下一页</a></p>";
    serve("pages/b/landed.html", "<html><head><link rel=\"stylesheet\" href=\"look.css\"></head><body>" + body +
                                     "</body></html>");
    serve("pages/c/based.html", "<html><head><base href=\"../d/\"><link rel=\"stylesheet\" href=\"look.css\">"
                                "</head><body>" + body + "</body></html>");
    struct Case {
        std::string address, folder;
    };
    for (const Case& c : {Case{url("pages/moved"), "pages/b/"}, Case{url("pages/c/based.html"), "pages/d/"}}) {
        SCOPED_TRACE(c.address);
        serve(c.folder + "look.css", ".x { color: #00AA00; }", "text/css");
        serve(c.folder + "pic.png", tinyPng(20, 10), "image/png");
        delegate_.trace.clear();
        load(c.address);
        EXPECT_EQ(delegate_.trace, "start,finish");
        EXPECT_EQ(requestsTo(c.folder + "look.css").size(), 1u);
        ASSERT_TRUE(pumpUntil([&] { return requestsTo(c.folder + "pic.png").size() == 1 && repliesHandled(); }));
        const std::string lines = drawn();
        const size_t at = lines.find("到达");
        ASSERT_NE(at, std::string::npos) << lines;
        EXPECT_NE(lines.substr(at, lines.find('\n', at) - at).find("color=#00AA00FF"), std::string::npos) << lines;
        delegate_.allows = false;
        tap(screenPointOf("下一页"));
        EXPECT_EQ(delegate_.asked.back(), url(c.folder + "next.html"));
        delegate_.allows = true;
    }
}

// A page is asked for with a bare GET; what it sets or embeds beyond text, stylesheets and
// pictures (a cookie, a frame, a form, video and audio) is never fetched nor sent back.
TEST_F(WebViewTest, PagesAreBareGetsWithoutCookiesFramesFormsOrMedia)
{
    SimReply page = SimReply::text("<p>有饼</p><iframe src=\"framed.html\"></iframe>"
                                   "<form action=\"sent.html\"><input name=\"q\" value=\"x\"></form>"
                                   "<video src=\"clip.mp4\"></video><audio src=\"a.mp3\"></audio>"
                                   "<p><a href=\"next.html\">下一页</a></p>");
    page.headers.push_back({"Set-Cookie", "sid=abc; Path=/"});
    sim().http().script("pages/e/cookie.html", SimScript::replyWith(page).always());
    serve("pages/e/next.html", "<p>第二页</p>");
    load(url("pages/e/cookie.html?x=1"));
    EXPECT_EQ(delegate_.trace, "start,finish");
    tap(screenPointOf("下一页"));
    ASSERT_TRUE(pumpUntil([&] { return web_->displayText() == "第二页"; }));
    pumpFor();
    for (const std::string path : {"pages/e/cookie.html", "pages/e/next.html"}) {
        SCOPED_TRACE(path);
        auto asked = requestsTo(path);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].method, "GET");
        EXPECT_TRUE(asked[0].fields.empty());
        EXPECT_TRUE(asked[0].body.empty());
        EXPECT_FALSE(asked[0].hasHeader("Cookie"));
        EXPECT_FALSE(asked[0].hasHeader("sessionId"));
    }
    EXPECT_EQ(requestsTo("pages/e/cookie.html")[0].query, "x=1");
    for (const std::string path : {"pages/e/framed.html", "pages/e/sent.html", "pages/e/clip.mp4", "pages/e/a.mp3"})
        EXPECT_TRUE(requestsTo(path).empty()) << path;
}

// The page is laid out at the view's width, one CSS pixel a point: media queries see that width.
TEST_F(WebViewTest, MediaQueriesSeeTheViewsWidth)
{
    serve("pages/media.html", "<style>@media (max-width: 320px) { p { color: #0000FF } }"
                              "@media (min-width: 321px) { p { color: #FF0000 } }</style>"
                              "<body style=\"margin:0\"><p style=\"margin:0\">宽度</p>"
                              "<div style=\"width:100px;height:10px;background:#00FF00\"></div></body>");
    struct Case {
        double width;
        std::string colour;
    };
    for (const Case& c : {Case{320, "color=#0000FFFF"}, Case{480, "color=#FF0000FF"}}) {
        SCOPED_TRACE(c.width);
        web_->setFrame(Rect(0, 0, c.width, 480));
        load(url("pages/media.html"));
        const std::string lines = drawn();
        const size_t at = lines.find("宽度");
        ASSERT_NE(at, std::string::npos) << lines;
        EXPECT_NE(lines.substr(at, lines.find('\n', at) - at).find(c.colour), std::string::npos) << lines;
    }
    Snapshot picture = Snapshot::ofWindow(*window());
    const Point origin = web_->convertToScreen({0, 0});
    const double below = web_->rectOfText("宽度")->maxY() + 5;
    EXPECT_EQ(picture.pixelAt({origin.x + 95, origin.y + below}), Color::rgb(0, 255, 0));
    EXPECT_EQ(picture.pixelAt({origin.x + 105, origin.y + below}), Color::white());
}

TEST_F(WebViewTest, ScriptsNeverRunAndTheirTextNeverShows)
{
    serve("pages/script.html",
          "<p>before</p><script>document.write('SECRET')</script><p>after</p>"
          "<style>p{color:#123456}</style><noscript>fallback</noscript>");
    load(url("pages/script.html"));
    EXPECT_EQ(web_->displayText(), "before\nafter");
    const std::string lines = drawn();
    EXPECT_EQ(lines.find("SECRET"), std::string::npos);
    EXPECT_EQ(lines.find("document"), std::string::npos);
    EXPECT_NE(lines.find("color=#123456FF"), std::string::npos) << lines;
}

TEST_F(WebViewTest, FailedLoadsReportFailAndLeaveWhatWasShown)
{
    serve("pages/ok.html", "<p>shown</p>");
    load(url("pages/ok.html"));
    sim().http().script("pages/missing.html", SimScript::replyWith(SimReply::text("<p>gone</p>", "text/html", 404)));
    sim().http().script("pages/dropped.html", SimScript::drop().always());
    for (const std::string path : {"pages/missing.html", "pages/dropped.html"}) {
        SCOPED_TRACE(path);
        delegate_.trace.clear();
        load(url(path));
        EXPECT_EQ(delegate_.trace, "start,fail");
        EXPECT_EQ(web_->displayText(), "shown");
    }
    // A stylesheet that fails is skipped.
    serve("pages/styled.html", "<link rel=\"stylesheet\" href=\"gone.css\"><p>styled</p>");
    delegate_.trace.clear();
    load(url("pages/styled.html"));
    EXPECT_EQ(delegate_.trace, "start,finish");
    EXPECT_EQ(web_->displayText(), "styled");
}

TEST_F(WebViewTest, ReplacedLoadIsSilencedAndNeverShown)
{
    sim().http().script("pages/slow.html", SimScript::replyWith(SimReply::text("<p>slow</p>")).stallFirst());
    serve("pages/fast.html", "<p>fast</p>");
    web_->loadRequest(url("pages/slow.html"));
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount("pages/slow.html") == 1; }));
    delegate_.trace.clear();
    load(url("pages/fast.html"));
    sim().http().releaseStalls();
    pumpFor(300);
    EXPECT_EQ(delegate_.trace, "start,finish");
    EXPECT_EQ(web_->displayText(), "fast");
    EXPECT_EQ(drawn().find("slow"), std::string::npos);
}

TEST_F(WebViewTest, ViewGoneOrDelegateClearedMidLoadCallsNobody)
{
    for (bool destroyView : {true, false}) {
        SCOPED_TRACE(destroyView);
        auto web = make<WebView>(Rect(0, 0, 320, 480));
        window()->addSubview(web);
        WebTraceDelegate delegate;
        web->setDelegate(&delegate);
        const std::string path = destroyView ? "pages/stall-a.html" : "pages/stall-b.html";
        sim().http().script(path, SimScript::replyWith(SimReply::text("<p>late</p>")).stallFirst());
        web->loadRequest(url(path));
        ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount(path) == 1; }));
        EXPECT_EQ(delegate.trace, "start");
        std::weak_ptr<WebView> weak = web;
        if (destroyView) {
            web->removeFromSuperview();
            web.reset();
            EXPECT_TRUE(weak.expired());
        } else {
            web->setDelegate(nullptr);
        }
        sim().http().releaseStalls();
        pumpFor(300);
        EXPECT_EQ(delegate.trace, "start");
        if (web) {
            EXPECT_EQ(web->displayText(), "late");
            web->removeFromSuperview();
        }
    }
}

TEST_F(WebViewTest, APictureArrivingAfterTheViewIsGoneCallsNobody)
{
    serveQuestionPage();
    load(url("pages/a/test.html"));
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount("pages/files/dot.png") == 1; }));
    // Whatever still holds the page's drawing (here its scroll view) outlives the web view.
    std::shared_ptr<View> kept = web_->scrollView().sharedView();
    std::weak_ptr<WebView> weak = web_;
    web_->removeFromSuperview();
    web_.reset();
    ASSERT_TRUE(weak.expired());
    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return repliesHandled() && sim().http().stalledCount() == 0; }));
    pumpFor();
    EXPECT_EQ(requestsTo("pages/files/dot.png").size(), 1u);
}

TEST_F(WebViewTest, ChineseWrapsWithinTheWidth)
{
    const std::string sentence = "学生们在课堂上认真地回答老师提出的每一个问题并写下自己的答案最后交给老师批改";
    serve("pages/long.html", "<p>" + sentence + "</p>");
    load(url("pages/long.html"));
    const auto first = web_->rectOfText("学生");
    const auto last = web_->rectOfText("批改");
    ASSERT_TRUE(first && last);
    EXPECT_GT(last->y, first->y + 16);
    EXPECT_LE(last->maxX(), 320 - 8);
    for (const std::string piece : {"学", "改", "答案"}) EXPECT_LE(web_->rectOfText(piece)->maxX(), 312) << piece;
}

TEST_F(WebViewTest, DeclaredGbkPagesReadRight)
{
    const std::string text = "测验：第一题";
    struct Case {
        std::string contentType, head;
    };
    const std::vector<Case> cases = {
        {"text/html; charset=GBK", ""},
        {"text/html", "<meta charset=\"gb18030\">"},
        {"text/html", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].contentType + cases[i].head);
        const std::string path = "pages/gbk" + std::to_string(i) + ".html";
        serve(path, toGbk("<html><head>" + cases[i].head + "</head><body><p>" + text + "</p></body></html>"),
              cases[i].contentType);
        load(url(path));
        EXPECT_EQ(web_->displayText(), text);
    }
}

TEST_F(WebViewTest, ScrollsLikeAScrollViewAndLinksFollowTheScroll)
{
    std::string body;
    for (int i = 1; i <= 60; ++i) body += "<p>段落" + std::to_string(i) + "</p>";
    serve("pages/tall.html", body + "<p><a href=\"end.html\">末尾</a></p>");
    load(url("pages/tall.html"));
    ScrollView& scroller = web_->scrollView();
    EXPECT_GT(scroller.contentSize().height, 480 * 3);
    EXPECT_FALSE(web_->rectOfText("末尾")->y < 480);
    scroller.setContentOffset(scroller.maximumOffset());
    const auto link = web_->rectOfText("末尾");
    ASSERT_TRUE(link);
    EXPECT_LT(link->maxY(), 480);
    delegate_.allows = false;
    tap(screenPointOf("末尾"));
    EXPECT_EQ(delegate_.asked.back(), url("pages/end.html"));

    // A finger that moves scrolls, and taps nothing.
    const size_t asked = delegate_.asked.size();
    UserInput::drag(web_->convertToScreen({160, 100}), web_->convertToScreen({160, 400}));
    advance(1);
    EXPECT_LT(scroller.contentOffset().y, scroller.maximumOffset().y);
    EXPECT_EQ(delegate_.asked.size(), asked);
}

TEST_F(WebViewTest, DrawsOnlyWhatShowsAsScrolledAndWithinItsClips)
{
    std::string body = "<div style=\"height:24px;overflow:hidden\"><p style=\"margin:0\">可见</p>"
                       "<p style=\"margin:40px 0 0 0\">藏起</p></div>";
    for (int i = 1; i <= 60; ++i) body += "<p>段落" + std::to_string(i) + "</p>";
    serve("pages/clipped.html", body);
    load(url("pages/clipped.html"));
    struct Case {
        bool scrolledToEnd;
        std::vector<std::string> shown, notShown;
    };
    const Case cases[] = {
        {false, {"\"可见\"", "\"段落1\""}, {"\"藏起\"", "\"段落60\""}},
        {true, {"\"段落60\""}, {"\"可见\"", "\"段落1\"", "\"藏起\""}},
    };
    for (const Case& c : cases) {
        ScrollView& scroller = web_->scrollView();
        scroller.setContentOffset(c.scrolledToEnd ? scroller.maximumOffset() : Point{0, 0});
        const std::string lines = drawn();
        for (const std::string& text : c.shown) EXPECT_NE(lines.find(text), std::string::npos) << text << "\n" << lines;
        for (const std::string& text : c.notShown) EXPECT_EQ(lines.find(text), std::string::npos) << text << "\n" << lines;
    }
}

TEST_F(WebViewTest, SnapshotShowsTheBlocksColours)
{
    serve("pages/colours.html",
          "<body style=\"margin:0\"><div style=\"background:#00FF00;height:40px\"></div>"
          "<div style=\"background-color:rgb(0,0,255);height:40px;margin-left:100px\"></div></body>");
    load(url("pages/colours.html"));
    Snapshot picture = Snapshot::ofWindow(*window());
    const Point origin = web_->convertToScreen({0, 0});
    EXPECT_EQ(picture.pixelAt({origin.x + 10, origin.y + 20}), Color::rgb(0, 255, 0));
    EXPECT_EQ(picture.pixelAt({origin.x + 150, origin.y + 60}), Color::rgb(0, 0, 255));
    EXPECT_EQ(picture.pixelAt({origin.x + 50, origin.y + 60}), Color::white());
}

// A stylesheet the engine throws on fails the load as an unreadable page does; what was shown
// stays, and the program goes on.
TEST_F(WebViewTest, PageWhoseStylesheetTheEngineCannotReadFailsAndLeavesWhatWasShown)
{
    serve("pages/good.html", "<body><p>good page</p></body>");
    serve("pages/broken.html", "<html><head><link rel=\"stylesheet\" href=\"broken.css\"></head>"
                               "<body><p>broken page</p></body></html>");
    serve("pages/broken.css", "body{font-size:14px}\n@media ({backgng) no-repeat}\n", "text/css");
    load(url("pages/good.html"));
    load(url("pages/broken.html"));
    EXPECT_EQ(delegate_.trace, "start,finish,start,fail");
    EXPECT_FALSE(web_->isLoading());
    EXPECT_EQ(web_->displayText(), "good page");
    EXPECT_NE(drawn().find("good page"), std::string::npos);
    EXPECT_EQ(drawn().find("broken page"), std::string::npos);
}

// Pages made to crash, freeze or exhaust the engine: nested past its stack, tables (by tags or
// styles) that lay themselves out again for every table around them or span tens of thousands
// of columns, megabytes of short lines, formatting the parser clones without end. Each shows
// what the limits keep of it, or fails; the run loop turns while the engine works, and the
// page after it loads as usual.
TEST_F(WebViewTest, HostilePagesShowWhatTheLimitsKeepWithoutCrashingOrFreezing)
{
    struct Case {
        std::string name, body;
        std::string shown;   // a text the page shows; empty: the load fails
    };
    std::string clones = "<p>";
    for (int i = 0; i < 2000; ++i) clones += "<b id=" + std::to_string(i) + ">";
    const Case cases[] = {
        {"nested-b-i", "<p>top</p><p>" + repeatedText("<b><i>", 20000) + "bottom", "top"},
        {"nested-div", "<p>top</p>" + repeatedText("<div>", 100000) + "bottom", "top"},
        {"nested-tables", "<p>top</p>" + repeatedText("<table><tr><td>", 3000) + "inner cell", "top"},
        {"spans", "<table>" + repeatedText("<tr><td colspan=\"65534\" rowspan=\"65534\">span</td></tr>", 120) + "</table>",
         "span"},
        {"long-pre", "<pre>first line\n" + repeatedText("line\n", 800000) + "</pre>", "first line"},
        {"cloned-formatting", clones + "</p>" + repeatedText("<p>x</p>", 2000), ""},
        {"styled-tables", "<style>div{display:table}</style>" + repeatedText("<div>", 40) + "x", ""},
    };
    // The engine's own memory stays within this of what the process held before.
    constexpr long kMostGrowthMegabytes = 300;
    serve("pages/after.html", "<p>after</p>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serve("pages/" + c.name + ".html", c.body);
        const long before = peakMegabytes();
        delegate_.trace.clear();
        {
            // The engine waits while the loop goes on: the page is built off it.
            EngineHold hold;
            web_->loadRequest(url("pages/" + c.name + ".html"));
            ASSERT_TRUE(pumpUntil([] { return PageBuilder::underWay() > 0; }));
            EXPECT_TRUE(loopTurns());
        }
        ASSERT_TRUE(pumpUntil([&] { return delegate_.ended(); }));
        if (kMemoryBoundsChecked) { EXPECT_LT(peakMegabytes() - before, kMostGrowthMegabytes); }
        if (c.shown.empty()) {
            EXPECT_EQ(delegate_.trace, "start,fail");
        } else {
            EXPECT_EQ(delegate_.trace, "start,finish");
            EXPECT_NE(web_->displayText().find(c.shown), std::string::npos);
            EXPECT_NE(drawn().find(c.shown), std::string::npos);
        }
        delegate_.trace.clear();
        load(url("pages/after.html"));
        EXPECT_EQ(web_->displayText(), "after");
    }
}

// Selectors the engine tries every choice of ancestors for (ten descendant steps over 60 nested
// blocks took it hours), and more rules than the page's elements leave room for (every rule is
// matched against every element): the sheets reach the engine cut before them, the page shows,
// and the page after it loads within the usual guard.
TEST_F(WebViewTest, SelectorsAndRulesTheEngineWouldTakeHoursOverReachItCut)
{
    struct Case {
        std::string name, body, sheet;
        std::string shown;
    };
    const Case cases[] = {
        {"descendant-steps",
         "<style>p{margin:0}.x" + repeatedText(" div", 10) + "{color:red}</style>" + repeatedText("<div>", 60) + "deep text",
         "", "deep text"},
        {"sibling-steps",
         "<style>.x" + repeatedText(" ~ p", 10) + "{color:red}</style>" + repeatedText("<p>sibling</p>", 300), "",
         "sibling"},
        // Four steps are allowed, but over 60 nested blocks each such rule has the engine try
        // hundreds of thousands of choices of ancestors for every block: a hundred took 24 s.
        {"four-steps-deep", "<style>p{margin:0}" + repeatedText(".x div div div div{color:red}", 100) + "</style>" +
                                repeatedText("<div>", 60) + "deep text",
         "", "deep text"},
        {"rules-times-elements", "<link rel=\"stylesheet\" href=\"rules.css\"><p>first</p>" + repeatedText("<div>x</div>", 9000),
         repeatedText("div{color:red}", 70000), "first"},
    };
    constexpr long kMostGrowthMegabytes = 300;
    serve("pages/after.html", "<p>after</p>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The engine takes on no more style work than the limits allow: its page's blocks and its
        // linked sheets at most kMostStyleWork each.
        {
            const std::string address = url("pages/" + c.name + ".html");
            HtmlPage::Stylesheets sheets;
            if (!c.sheet.empty()) sheets[url("pages/rules.css")] = PageStylesheet(c.sheet);
            const HtmlPage page(c.body, address, sheets, std::make_shared<PagePictures>(WebImageCache::shared()));
            EXPECT_TRUE(page.missingStylesheets().empty());
            if (!c.sheet.empty()) { EXPECT_GT(page.styleWork(), 0u); }
            EXPECT_LE(page.styleWork(), 2 * HtmlBounds::kMostStyleWork);
        }
        serve("pages/" + c.name + ".html", c.body);
        if (!c.sheet.empty()) serve("pages/rules.css", c.sheet, "text/css");
        const long before = peakMegabytes();
        delegate_.trace.clear();
        web_->loadRequest(url("pages/" + c.name + ".html"));
        EXPECT_TRUE(loopTurns());
        ASSERT_TRUE(pumpUntil([&] { return delegate_.ended(); })) << delegate_.trace;
        EXPECT_EQ(delegate_.trace, "start,finish");
        EXPECT_NE(web_->displayText().find(c.shown), std::string::npos);
        if (kMemoryBoundsChecked) { EXPECT_LT(peakMegabytes() - before, kMostGrowthMegabytes); }
        load(url("pages/after.html"));
        EXPECT_EQ(web_->displayText(), "after");
    }
}

// A selector and a comment left open (four bytes) kept the engine's sheet parser busy for good,
// inline, linked or in an SVG: each page shows, and opening and leaving it again and again leaves
// no engine work behind.
TEST_F(WebViewTest, AStylesheetWithACommentLeftOpenShowsItsPageAndLeavesNoEngineWork)
{
    const std::string sheets[] = {"b/*o", "b/*{x}", "b/*od{", "p{color:red}\n/* header */\nb//**/*o{x}"};
    serve("pages/after.html", "<p>after</p>");
    int page = 0;
    for (const std::string& sheet : sheets) {
        const std::string linkedSheet = "pages/open" + std::to_string(page) + ".css";
        serve(linkedSheet, sheet, "text/css");
        const std::string bodies[] = {
            "<style>" + sheet + "</style><p>shown</p>",
            "<link rel=\"stylesheet\" href=\"open" + std::to_string(page) + ".css\"><p>shown</p>",
            "<svg><style>" + sheet + "</style></svg><p>shown</p>",
        };
        for (const std::string& body : bodies) {
            SCOPED_TRACE(body);
            const std::string address = url("pages/open" + std::to_string(++page) + ".html");
            serve("pages/open" + std::to_string(page) + ".html", body);
            delegate_.trace.clear();
            load(address);
            EXPECT_EQ(delegate_.trace, "start,finish");
            EXPECT_EQ(web_->displayText(), "shown");
            for (int opening = 0; opening < 5; ++opening) {
                auto view = make<WebView>(Rect(0, 0, 320, 480));
                window()->addSubview(view);
                view->loadRequest(address);
                ASSERT_TRUE(pumpUntil([&] { return PageBuilder::underWay() > 0 || !view->isLoading(); }));
                view->removeFromSuperview();
            }
            ASSERT_TRUE(engineIdle());
            load(url("pages/after.html"));
            EXPECT_EQ(web_->displayText(), "after");
        }
    }
}

// A style element never closed runs to the end of the page, as a browser reads it: the page has
// no body to show, and it is built at once (blank), not left to the engine until its budget gives
// it up (time stands still here: the budget never runs out).
TEST_F(WebViewTest, AStyleElementNeverClosedLeavesABlankPageBuiltAtOnce)
{
    const std::string pages[] = {
        "<html><head><style>/*",
        "<!DOCTYPE html>\n<html>\n<head>\n<style>/*\n<title>t</title>\n</head>\n<body>\n<p>hidden</p>\n" +
            repeatedText("<p>hidden</p>\n", 20000) + "</body>\n</html>\n",
        "<html><head><style>p{color:red}/* x */<p>hidden</p>",
    };
    serve("pages/after.html", "<p>after</p>");
    int page = 0;
    for (const std::string& html : pages) {
        SCOPED_TRACE(page);
        const std::string path = "pages/unclosed" + std::to_string(++page) + ".html";
        serve(path, html);
        delegate_.trace.clear();
        load(url(path));
        EXPECT_EQ(delegate_.trace, "start,finish");
        EXPECT_EQ(web_->displayText(), "");
        EXPECT_EQ(web_->pageAddress(), url(path));
        EXPECT_EQ(drawn().find("hidden"), std::string::npos);
        load(url("pages/after.html"));
        EXPECT_EQ(web_->displayText(), "after");
    }
}

// A build the engine is still at past its budget (held here, as a page the engine never finishes)
// is given up: the page fails to load as an unreadable one does, and more such pages than the
// engine has threads hold no later page of any view back.
TEST_F(WebViewTest, ABuildPastItsBudgetIsGivenUpAndLaterPagesStillBuild)
{
    serve("pages/endless.html", "<p>endless</p>");
    serve("pages/after.html", "<p>after</p>");
    const double budget = std::chrono::duration<double>(PageBuilder::kBudget).count();
    // The budget runs once the engine's thread is at the build: time moves on by it until then.
    auto advanceUntil = [&](const std::function<bool()>& condition) {
        for (int step = 0; step < 100; ++step) {
            advance(budget);
            if (pumpUntil(condition, std::chrono::milliseconds(100))) return true;
        }
        return false;
    };
    std::vector<std::shared_ptr<WebView>> views;
    std::vector<std::unique_ptr<WebTraceDelegate>> delegates;
    for (size_t opening = 0; opening < PageBuilder::kMostBuildsAtOnce + 2; ++opening) {
        SCOPED_TRACE(opening);
        auto& view = views.emplace_back(make<WebView>(Rect(0, 0, 320, 480)));
        auto& delegate = *delegates.emplace_back(std::make_unique<WebTraceDelegate>());
        view->setDelegate(&delegate);
        window()->addSubview(view);
        PageBuilder::holdNextBuildForTest();
        view->loadRequest(url("pages/endless.html"));
        ASSERT_TRUE(pumpUntil([] { return PageBuilder::underWay() > 0; }));
        advance(budget / 2);
        EXPECT_TRUE(loopTurns());
        EXPECT_EQ(delegate.trace, "start");
        ASSERT_TRUE(advanceUntil([&] { return delegate.ended(); }));
        EXPECT_EQ(delegate.trace, "start,fail");
        EXPECT_EQ(view->displayText(), "");
        EXPECT_FALSE(view->isLoading());
    }
    load(url("pages/after.html"));
    EXPECT_EQ(delegate_.trace, "start,finish");
    EXPECT_EQ(web_->displayText(), "after");
    for (auto& view : views) view->removeFromSuperview();
    PageBuilder::holdForTest(false);
    ASSERT_TRUE(engineIdle());
}

// A picture the page gives its width and height shows as soon as its bytes are in, without
// waiting for the page to be laid out again (held here).
TEST_F(WebViewTest, APictureWithItsSizeOnThePageShowsOnceItsBytesAreIn)
{
    serve("pages/sized.html", "<p>sized</p><img width=40 height=30 src=\"files/dot.png\">");
    sim().http().script("pages/files/dot.png",
                        SimScript::replyWith(SimReply::text(tinyPng(40, 30), "image/png")).stallFirst().always());
    load(url("pages/sized.html"));
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount("pages/files/dot.png") == 1; }));
    EXPECT_EQ(drawn().find("dot.png"), std::string::npos);
    EngineHold hold;
    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return drawn().find("image \"" + url("pages/files/dot.png") + "\"") != std::string::npos; }))
        << drawn();
}

// A notice of 5,000 small pictures, each its own address (57 MB of the simulator's photos): the
// first screen's are asked for first, and every screen of the page shows all of its pictures
// within the guard (the decoded pictures kept were fewer than one screen shows, so each frame
// dropped what the one before had decoded).
TEST_F(WebViewTest, APageOfThousandsOfSmallPicturesShowsThemAllTheFirstScreensAskedFirst)
{
    constexpr int kPictures = 5000;
    std::string body;
    for (int i = 0; i < kPictures; ++i)
        body += "<img width=10 height=10 src=\"../files/notes/note-" + std::to_string(i % 7 + 1) + ".png?n=" +
                std::to_string(i) + "\">";
    serve("pages/pictures.html", body);
    // The order the page starts its pictures' transfers in (its connections may bring the
    // requests to the simulator in another).
    std::vector<std::string> started;
    PagePictures::setStartedForTest([&](const std::string& address) {
        if (address.find("files/notes/") != std::string::npos) started.push_back(address.substr(address.find("files/notes/")));
    });
    struct Unhook {
        ~Unhook() { PagePictures::setStartedForTest(nullptr); }
    } unhook;
    // As the notice page is: the screen less its bars.
    web_->setFrame(Rect(0, 0, 320, 504));
    load(url("pages/pictures.html"));
    // The pictures the page draws where it shows now, by their places in the view.
    auto shownPlaces = [&] {
        std::vector<std::pair<std::string, Point>> places;
        const std::string lines = drawn();
        for (size_t at = lines.find("image \""); at != std::string::npos; at = lines.find("image \"", at + 1)) {
            const size_t nameEnd = lines.find('"', at + 7);
            double x = 0, y = 0, w = 0, h = 0;
            if (std::sscanf(lines.c_str() + lines.find("rect=", nameEnd) + 5, "%lf,%lf,%lf,%lf", &x, &y, &w, &h) != 4) continue;
            // From the page's places to the view's (as scrolled); those cut by its edge by their middles.
            const Point offset = web_->scrollView().contentOffset();
            const Point middle{x + w / 2 - offset.x, y + h / 2 - offset.y};
            if (web_->bounds().contains(middle)) places.emplace_back(lines.substr(at + 7, nameEnd - at - 7), middle);
        }
        return places;
    };
    auto countShown = [&](const std::vector<std::pair<std::string, Point>>& places) {
        const Snapshot picture = Snapshot::ofWindow(*window());
        return size_t(std::count_if(places.begin(), places.end(), [&](const auto& place) {
            return picture.pixelAt(web_->convertToScreen(place.second)) != Color::white();
        }));
    };
    // Whether every picture of the page where it shows now shows, once the page has them all and
    // is laid out with them; looked at a few times a second.
    auto lastLook = std::chrono::steady_clock::time_point();
    std::vector<std::pair<std::string, Point>> places;
    auto allShown = [&] {
        if (WebImageCache::shared().waitingLoads() > 0 || PageBuilder::underWay() > 0) return false;
        if (std::chrono::steady_clock::now() - lastLook < std::chrono::milliseconds(200)) return false;
        places = shownPlaces();
        const bool all = !places.empty() && countShown(places) == places.size();
        lastLook = std::chrono::steady_clock::now();
        return all;
    };
    ASSERT_TRUE(pumpUntil(allShown, hangGuard(std::chrono::seconds(60))))
        << countShown(places) << " of the first screen's " << places.size() << " pictures show";
    // The first screen's pictures were the first the page started.
    ASSERT_GE(started.size(), places.size());
    std::set<std::string> firstScreen, startedFirst;
    for (const auto& place : places) firstScreen.insert(place.first.substr(place.first.find("files/notes/")));
    startedFirst.insert(started.begin(), started.begin() + std::ptrdiff_t(places.size()));
    const size_t startedAmongFirst = size_t(std::count_if(firstScreen.begin(), firstScreen.end(),
                                                          [&](const std::string& name) { return startedFirst.count(name) > 0; }));
    EXPECT_EQ(startedAmongFirst, firstScreen.size()) << "of the first screen's pictures among the first started";
    // Every later screen down to the page's end shows all of its pictures too.
    ScrollView& scroller = web_->scrollView();
    std::set<std::string> seen;
    for (const auto& place : places) seen.insert(place.first);
    while (scroller.contentOffset().y < scroller.maximumOffset().y) {
        scroller.setContentOffset({0, std::min(scroller.contentOffset().y + scroller.bounds().height, scroller.maximumOffset().y)});
        lastLook = {};
        ASSERT_TRUE(pumpUntil(allShown, hangGuard(std::chrono::seconds(60))))
            << "at " << scroller.contentOffset().y << ": " << countShown(places) << " of " << places.size() << " show";
        for (const auto& place : places) seen.insert(place.first);
    }
    EXPECT_EQ(seen.size(), size_t(kPictures));
}

// A notice of 300 PNGs of 6,000 x 4,000 zero rows (about 70 KB each, 23 MB in all, well inside the
// page's bytes) drawn at 30 x 20: the pixels decoded for the page stay within its budget, the
// first screen's pictures take it (the decoding queue takes them before any other), and those
// past it show as missing.
TEST_F(WebViewTest, APagesPicturesDecodeWithinItsPixelsTheFirstScreensFirst)
{
    constexpr int kPictures = 300;
    // The budget lowered, and the pictures with it, so that the forty-odd pictures it holds take
    // a moment to decode, not seconds of a core each.
    constexpr int kWidth = 1500, kHeight = 1000;
    PagePictures::setMostPixelsForTests(PagePictures::kMostPixels / 16);
    struct Restore {
        ~Restore() { PagePictures::setMostPixelsForTests(0); }
    } restore;
    static const std::string picture = zeroRowsPng(kWidth, kHeight);
    ASSERT_LT(picture.size(), size_t(100 << 10));
    sim().http().script("pages/files/zero.png", SimScript::replyWith(SimReply::text(picture, "image/png")).always());
    std::string body;
    for (int i = 0; i < kPictures; ++i) body += "<img width=30 height=20 src=\"files/zero.png?n=" + std::to_string(i) + "\">";
    serve("pages/zeros.html", body);
    std::mutex decodesMutex;
    std::vector<std::pair<std::string, long long>> decodes;
    // Only this page's: a decoding an earlier test asked for may still be under way.
    BundlePictures::watchRemoteDecodesForTest([&](const std::string& address, long long pixels) {
        std::lock_guard lock(decodesMutex);
        if (address.find("files/zero.png") != std::string::npos) decodes.emplace_back(address, pixels);
    });
    struct Unwatch {
        ~Unwatch() { BundlePictures::watchRemoteDecodesForTest(nullptr); }
    } unwatch;
    web_->setFrame(Rect(0, 0, 320, 504));
    load(url("pages/zeros.html"));
    // Drawn (and so decoded) as the window shows it, until nothing more is fetched, built or decoded.
    auto settled = [&] {
        if (WebImageCache::shared().waitingLoads() > 0 || PageBuilder::underWay() > 0 || BundlePictures::decodingRemote())
            return false;
        (void)Snapshot::ofWindow(*window());
        return !BundlePictures::decodingRemote();
    };
    ASSERT_TRUE(pumpUntil(settled, hangGuard(std::chrono::seconds(120))));
    // The pictures the page draws, by address and place in the view (those past the budget are not
    // drawn).
    auto drawnPictures = [&] {
        std::map<std::string, Point> places;
        const std::string lines = drawn();
        for (size_t at = lines.find("image \""); at != std::string::npos; at = lines.find("image \"", at + 1)) {
            const size_t nameEnd = lines.find('"', at + 7);
            double x = 0, y = 0, w = 0, h = 0;
            if (std::sscanf(lines.c_str() + lines.find("rect=", nameEnd) + 5, "%lf,%lf,%lf,%lf", &x, &y, &w, &h) != 4) continue;
            const Point offset = web_->scrollView().contentOffset();
            places[lines.substr(at + 7, nameEnd - at - 7)] = {x + w / 2 - offset.x, y + h / 2 - offset.y};
        }
        return places;
    };
    auto decodedSoFar = [&] {
        std::lock_guard lock(decodesMutex);
        return decodes;
    };
    const auto firstDecodes = decodedSoFar();
    long long pixels = 0;
    for (const auto& decode : firstDecodes) pixels += decode.second;
    EXPECT_LE(pixels, PagePictures::mostPixels());
    // As many as the budget holds were decoded, each once, and each shows where the first screen
    // shows it: black in the window.
    const size_t fit = size_t(PagePictures::mostPixels() / (kWidth * kHeight));
    EXPECT_EQ(firstDecodes.size(), fit);
    const auto places = drawnPictures();
    EXPECT_EQ(places.size(), fit);
    const Snapshot shown = Snapshot::ofWindow(*window());
    for (const auto& [address, pixelsDecoded] : firstDecodes) {
        SCOPED_TRACE(address);
        const auto place = places.find(address);
        ASSERT_NE(place, places.end());
        EXPECT_TRUE(web_->bounds().contains(place->second));
        EXPECT_EQ(shown.pixelAt(web_->convertToScreen(place->second)), Color::black());
    }
    // Every other picture shows as missing, down to the page's end, and nothing more is decoded.
    ScrollView& scroller = web_->scrollView();
    ASSERT_GT(scroller.maximumOffset().y, 0);
    scroller.setContentOffset({0, scroller.maximumOffset().y});
    ASSERT_TRUE(pumpUntil(settled, hangGuard(std::chrono::seconds(60))));
    EXPECT_EQ(decodedSoFar().size(), firstDecodes.size());
    for (const auto& [address, place] : drawnPictures())
        EXPECT_FALSE(web_->bounds().contains(place)) << address;
}

// A page the engine is still at holds no later page back once it was left: neither the page
// loaded in its place, nor one in another view after the view with it went.
TEST_F(WebViewTest, APageLeftWhileTheEngineIsAtItHoldsNoLaterPageBack)
{
    serve("pages/slow.html", "<p>slow</p>");
    serve("pages/next.html", "<p>next</p>");
    serve("pages/other.html", "<p>other</p>");
    PageBuilder::holdNextBuildForTest();
    web_->loadRequest(url("pages/slow.html"));
    ASSERT_TRUE(pumpUntil([] { return PageBuilder::underWay() == 1; }));
    load(url("pages/next.html"));
    EXPECT_EQ(delegate_.trace, "start,start,finish");
    EXPECT_EQ(web_->displayText(), "next");

    // The screen with the page goes while the engine is at its page.
    auto leaving = make<WebView>(Rect(0, 0, 320, 480));
    window()->addSubview(leaving);
    PageBuilder::holdNextBuildForTest();
    leaving->loadRequest(url("pages/slow.html"));
    ASSERT_TRUE(pumpUntil([] { return PageBuilder::underWay() == 2; }));
    leaving->removeFromSuperview();
    leaving.reset();
    load(url("pages/other.html"));
    EXPECT_EQ(web_->displayText(), "other");

    PageBuilder::holdForTest(false);
    ASSERT_TRUE(pumpUntil([] { return PageBuilder::underWay() == 0; }));
    EXPECT_EQ(web_->displayText(), "other");
}

// A notice the engine takes long over though within every limit (thousands of floats), opened
// and left 13 times while the engine lays it out: the builds left behind run on a few threads at most, those
// not started yet never start, so threads and memory stay bounded; the next page still loads.
TEST_F(WebViewTest, ASlowPageOpenedAndLeftAgainAndAgainKeepsThreadsAndMemoryBounded)
{
    constexpr int kFloats = 2000;
    std::string floats = "<p>floats</p>";
    for (int i = 0; i < kFloats; ++i) floats += "<div style=\"float:left;width:" + std::to_string(10 + i % 50) + "px\">" + std::to_string(i) + "</div>";
    serve("pages/floats.html", floats);
    serve("pages/after.html", "<p>after</p>");
    // A few builds of that page at once (a dozen would take twice this), and the engine's own.
    constexpr long kMostGrowthMegabytes = 64;
    const long before = peakMegabytes();
    size_t mostThreads = 0;
    for (int opening = 0; opening < 13; ++opening) {
        auto view = make<WebView>(Rect(0, 0, 320, 480));
        window()->addSubview(view);
        const size_t begun = PageBuilder::layoutsBegun();
        view->loadRequest(url("pages/floats.html"));
        ASSERT_TRUE(pumpUntil([&] { return PageBuilder::layoutsBegun() > begun; }, hangGuard(std::chrono::minutes(2))));
        mostThreads = std::max(mostThreads, PageBuilder::engineThreads());
        view->removeFromSuperview();
    }
    EXPECT_TRUE(loopTurns());
    ASSERT_TRUE(pumpUntil([&] {
        mostThreads = std::max(mostThreads, PageBuilder::engineThreads());
        return PageBuilder::underWay() == 0;
    }, hangGuard(std::chrono::minutes(5))));
    EXPECT_LE(mostThreads, PageBuilder::kMostBuildsAtOnce);
    if (kMemoryBoundsChecked) { EXPECT_LT(peakMegabytes() - before, kMostGrowthMegabytes); }
    load(url("pages/after.html"));
    EXPECT_EQ(web_->displayText(), "after");
}

// A 28 KB notice linking 400 stylesheets of 8 MB declared in GBK: the page takes the sheets its
// bytes allow, they are read in their charset off the run loop, and every build of the page
// (one at another width too) shares them instead of copying them, so the page costs the sheets
// it holds once.
TEST_F(WebViewTest, APagesLargeStylesheetsAreSharedWithItsBuildsNotCopied)
{
    constexpr int kSheets = 400;
    constexpr size_t kSheetBytes = TransferLimits::kPageBytes - 4096;
    std::string notice = "<html><head>";
    for (int i = 0; i < kSheets; ++i) {
        const std::string name = "pages/sheets/s" + std::to_string(i) + ".css";
        sim().http().script(name, SimScript::sized(SimReply::text("p{color:red}", "text/css; charset=gbk"), kSheetBytes).always());
        notice += "<link rel=\"stylesheet\" href=\"sheets/s" + std::to_string(i) + ".css\">\n";
    }
    notice += "</head><body>" + repeatedText("<p>通知 notice</p>", 500) + "</body></html>";
    serve("pages/notice.html", notice);
    TempFolder folder;
    WebImageCache cache(folder.path() + "/pictures");
    std::shared_ptr<HtmlPage> page;
    bool failed = false;
    PageLoad::Callbacks callbacks;
    callbacks.finished = [&](std::shared_ptr<HtmlPage> arrived) { page = std::move(arrived); };
    callbacks.failed = [&](const std::string&) { failed = true; };
    // The sheets the page may pull, held once; those still coming, whose buffers grow to twice
    // their bytes; and the engine's own.
    constexpr long kMostGrowthMegabytes =
        (PageFetches::kMostBytes + 2 * PageFetches::kMostAtOnce * TransferLimits::kPageBytes) / TransferLimits::kMegabyte + 64;
    const long before = peakMegabytes();
    PageLoad load(url("pages/notice.html"), {320, 480}, cache, callbacks);
    load.start();
    ASSERT_TRUE(pumpUntil([&] { return page || failed; }, hangGuard(std::chrono::minutes(2))));
    ASSERT_TRUE(page);
    EXPECT_TRUE(loopTurns());
    if (kMemoryBoundsChecked) { EXPECT_LT(peakMegabytes() - before, kMostGrowthMegabytes); }

    // The same sheets, not copies, go to a build at another width.
    const HtmlPage::Stylesheets first = page->source().stylesheets, again = page->source().stylesheets;
    size_t read = 0;
    for (const auto& [address, sheet] : first) {
        if (sheet.text().empty()) continue;
        ++read;
        EXPECT_TRUE(sheet.text().starts_with("p{color:red}"));
        EXPECT_EQ(sheet.text().data(), again.at(address).text().data()) << address;
    }
    EXPECT_GT(read, 0u);
    PageBuilder builder;
    std::shared_ptr<HtmlPage> wider;
    builder.build(page->source(), {640, 480}, PageBuilder::Missing::LayOut,
                  [&](std::shared_ptr<HtmlPage> built) { wider = std::move(built); });
    ASSERT_TRUE(pumpUntil([&] { return wider != nullptr; }));
    EXPECT_NE(wider->text().find("通知"), std::string::npos);
}

// A page laid out again (here at a new width) shows as it was until the new layout arrives.
TEST_F(WebViewTest, APageLaidOutAgainAtANewWidthKeepsShowingUntilItArrives)
{
    std::string body;
    for (int i = 1; i <= 40; ++i) body += "<p>第" + std::to_string(i) + "段 一段比较长的文字，在窄的页面上会折成好几行。</p>";
    serve("pages/wide.html", body);
    load(url("pages/wide.html"));
    const double narrowHeight = web_->scrollView().contentSize().height;
    web_->setFrame(Rect(0, 0, 640, 480));
    web_->layoutIfNeeded();
    EXPECT_EQ(web_->scrollView().contentSize().height, narrowHeight);
    EXPECT_NE(drawn().find("第1段"), std::string::npos);
    ASSERT_TRUE(pumpUntil([&] { return web_->scrollView().contentSize().height < narrowHeight; }));
    EXPECT_NE(drawn().find("第1段"), std::string::npos);
    EXPECT_LE(web_->rectOfText("第1段")->maxX(), 640);
}

TEST_F(WebViewTest, SignalWebViewIsAWebViewUnderItsOwnName)
{
    auto web = make<SignalWebView>(Rect(0, 0, 320, 200));
    EXPECT_EQ(web->info().name(), "SignalWebView");
    EXPECT_TRUE(web->info().isKindOf("WebView"));
}

}  // namespace
