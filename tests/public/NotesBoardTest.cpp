#include "public/PublicAccountsHarness.h"

#include "core/shell/MainBoard.h"
#include "platform/base/JsonCodec.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LoadMoreControl.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/SignalWebView.h"
#include "platform/ui/TabRouter.h"
#include "platform/ui/TableView.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/UiReset.h"
#include "platform/ui/Window.h"
#include "public/NotesBoard.h"
#include "public/NotesCell.h"
#include "public/NotesDetailBoard.h"
#include "platform/render/Snapshot.h"

#include <cstdio>

using namespace platform;
using namespace public_test;

namespace {

constexpr const char* kNoticeListPath = NotesBoard::kListPath;
constexpr const char* kNoticePagePath = NotesDetailBoard::kPagePath;
constexpr const char* kNoMore = "没有更多查询结果";

Value notice(const Value& id, const std::string& title, const std::string& visitCount = "0")
{
    return Value::dict({{"id", id}, {"academySign", "教务处"}, {"title", title}, {"description", "请各学院做好准备。"},
                        {"createDate", "2016-03-28"}, {"visitCount", visitCount}});
}

// Notices with ids from `first`.
Value noticePage(int first, int count = 10)
{
    Value list = Value::array();
    for (int id = first; id < first + count; ++id) list.append(notice(id, "通知" + std::to_string(id)));
    return list;
}

class NotesBoardTest : public AppHarness {
protected:
    // Tab 1 shown, its first page answered with `first` (the sample school's when absent).
    void open(const Value& first = ok(noticePage(1)))
    {
        sim().http().clearRequests();
        sim().http().clearScripts();
        signIn();
        if (!first.isNothing()) reply(kNoticeListPath, first);
        startApp();
        MainBoard::sharedInstance()->selectIndexPage(1);
        board = dynamic_cast<NotesBoard*>(TabRouter::shared().screenFor(MainBoard::tabName(1)));
        ASSERT_NE(board, nullptr);
        settle(1);
    }
    void settle(size_t requests)
    {
        ASSERT_TRUE(waitForRequestsTo(kNoticeListPath, requests));
        ASSERT_TRUE(pumpUntil([&] { return repliesHandled(); }));
    }
    void restart()
    {
        shutDown();
        resetInterfaceState();
        boot();
    }
    size_t rows() const { return board->arrayNotes().count(); }
    std::vector<long long> ids() const
    {
        std::vector<long long> out;
        for (size_t i = 0; i < rows(); ++i) out.push_back(board->arrayNotes().at(i)["id"].toInt());
        return out;
    }
    std::vector<std::string> offsets() const
    {
        std::vector<std::string> out;
        for (const auto& r : requestsTo(kNoticeListPath)) out.push_back(fieldOf(r, "pageOffset"));
        return out;
    }
    NotesCell& cell(int row)
    {
        Window::layoutAll();
        return *dynamic_cast<NotesCell*>(board->myTableView->cellForRow({0, row}));
    }
    BoardStack& mainStack() const { return *MainBoard::sharedInstance()->stack(); }
    // A tap on the row opens its notice; back on the list once the page was asked for.
    NotesDetailBoard& openRow(int row)
    {
        tap(cell(row));
        advance(BoardStack::kPushDuration);
        auto* detail = dynamic_cast<NotesDetailBoard*>(mainStack().topViewController());
        EXPECT_NE(detail, nullptr);
        return *detail;
    }
    void back()
    {
        mainStack().pop(true);
        advance(BoardStack::kPushDuration);
    }

    // A load-more held at the simulator while a pull-down asks for the first page and gets it;
    // then the load-more's own reply (lateReply) arrives.
    void lateMoreAfterPullDown(const Value& lateReply)
    {
        sim().http().script(kNoticeListPath, schoolsim::SimScript::replyWith(
                                                 schoolsim::SimReply::json(JsonCodec::serialize(lateReply)))
                                                 .stallFirst());
        board->more();
        ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 1; }));
        reply(kNoticeListPath, ok(noticePage(1)));
        board->refresh();
        settle(3);
        sim().http().releaseStalls();
        ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 0 && repliesHandled(); }));
    }

    NotesBoard* board = nullptr;
};

TEST_F(NotesBoardTest, TheFirstPageIsAskedForOnceWithTheUsersIdAndSession)
{
    open(Value());
    ASSERT_EQ(requestsTo(kNoticeListPath).size(), 1u);
    const schoolsim::SimRequest request = requestsTo(kNoticeListPath).front();
    std::vector<std::pair<std::string, std::string>> expected{{"id", kUserId}, {"pageOffset", "0"}, {"pageSize", "10"}};
    EXPECT_EQ(request.fields, expected);
    EXPECT_EQ(request.header("sessionId"), kSessionId);
    EXPECT_EQ(tipText(), "");
    EXPECT_EQ(rows(), 10u) << "the sample school's first page";
    EXPECT_EQ(board->myTableView->frame(), (Rect{0, 0, MainScreen::width(), MainScreen::height() - 114}));
    EXPECT_NE(findText("通知"), nullptr);
}

TEST_F(NotesBoardTest, Paging)
{
    struct Case {
        const char* name;
        Value first;
        bool twoPages;
        std::function<void()> act;
        std::vector<std::string> offsets;   // after the first page's
        std::vector<long long> ids;
        const char* tip;
        // The transport may try a dropped request once more, so only the last offsets count.
        bool dropped = false;
    } cases[] = {
        {"pull-down from two pages", ok(noticePage(1)), true,
         [this] {
             reply(kNoticeListPath, ok(noticePage(1)));
             board->refresh();
         },
         {"10", "0"}, idRange(1, 10), ""},
        {"an empty first page", ok(Value::array()), false, [] {}, {}, {}, kNoMore},
        {"no more data, then the next asks higher", ok(noticePage(1)), false,
         [this] {
             reply(kNoticeListPath, queryRefused(2));
             board->more();
             settle(2);
             EXPECT_EQ(tipText(), kNoMore);
             reply(kNoticeListPath, queryRefused(2));
             board->more();
         },
         {"10", "20"}, idRange(1, 10), kNoMore},
        {"a failing load-more is asked again", ok(noticePage(1)), false,
         [this] {
             dropConnection(kNoticeListPath);
             board->more();
             ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
             EXPECT_EQ(alertMessage(), "网络不给力，请检查网络");
             sim().http().clearScripts();
             pressAlertButton("确定");
             reply(kNoticeListPath, ok(noticePage(11)));
             board->more();
         },
         {"10", "10"}, idRange(1, 20), "", true},
        {"a refused load-more is asked again", ok(noticePage(1)), false,
         [this] {
             reply(kNoticeListPath, queryRefused(1));
             board->more();
             settle(2);
             EXPECT_EQ(tipText(), "");
             reply(kNoticeListPath, ok(noticePage(11)));
             board->more();
         },
         {"10", "10"}, idRange(1, 20), ""},
        {"a late second page after a pull-down", ok(noticePage(1)), false,
         [this] { lateMoreAfterPullDown(ok(noticePage(11))); },
         {"10", "0"}, idRange(1, 10), ""},
        {"a late end of the list after a pull-down", ok(noticePage(1)), false,
         [this] { lateMoreAfterPullDown(queryRefused(2)); },
         {"10", "0"}, idRange(1, 10), kNoMore},
        {"a late empty page after a pull-down", ok(noticePage(1)), false,
         [this] { lateMoreAfterPullDown(ok(Value::array())); },
         {"10", "0"}, idRange(1, 10), kNoMore},
        {"a body that is not JSON", ok(noticePage(1)), false,
         [this] {
             sim().http().script(kNoticeListPath, schoolsim::SimScript::replyWith(schoolsim::SimReply::text("<html>oops</html>")));
             board->more();
             settle(2);
             EXPECT_NE(shownAlert(), nullptr);
             EXPECT_EQ(rows(), 10u);
             pressAlertButton("确定");
             reply(kNoticeListPath, ok(noticePage(11)));
             board->more();
         },
         {"10", "10"}, idRange(1, 20), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.first);
        if (c.twoPages) {
            reply(kNoticeListPath, ok(noticePage(11)));
            board->more();
            settle(2);
            ASSERT_EQ(rows(), 20u);
        }
        const size_t before = requestsTo(kNoticeListPath).size() - (c.twoPages ? 1 : 0);
        c.act();
        settle(before + c.offsets.size());
        std::vector<std::string> sent = offsets();
        if (c.dropped) {
            ASSERT_GE(sent.size(), 1 + c.offsets.size());
            EXPECT_EQ(std::vector<std::string>(sent.end() - static_cast<long>(c.offsets.size()), sent.end()), c.offsets);
        } else {
            EXPECT_EQ(std::vector<std::string>(sent.begin() + 1, sent.end()), c.offsets);
        }
        EXPECT_EQ(ids(), c.ids);
        EXPECT_EQ(tipText(), c.tip);
        EXPECT_EQ(shownAlert(), nullptr);
        restart();
    }
}

// The mouse wheel reaching the list's end loads the next page as a pull does, once however
// many notches go on turning there, with the spinner in sight below the last row.
TEST_F(NotesBoardTest, TheWheelAtTheEndLoadsTheNextPageOnce)
{
    open(Value());
    ASSERT_EQ(rows(), 10u);
    TableView& list = *board->myTableView;
    const Point over = list.convertToScreen({list.width() / 2, list.height() / 2});
    for (int i = 0; i < 60; ++i) UserInput::wheel(over, {0, 1});
    auto* footer = [&]() -> LoadMoreControl* {
        auto found = ViewQuery::allOfClass(list, "LoadMoreControl");
        return found.empty() ? nullptr : dynamic_cast<LoadMoreControl*>(found.front());
    }();
    ASSERT_NE(footer, nullptr);
    EXPECT_TRUE(footer->isLoading());
    EXPECT_FALSE(footer->isHidden());
    EXPECT_LE(footer->screenFrame().maxY(), list.screenFrame().maxY() + 0.5) << "the spinner shows";
    settle(2);
    EXPECT_EQ(offsets(), (std::vector<std::string>{"0", "10"}));
    EXPECT_EQ(rows(), 14u);
    EXPECT_FALSE(footer->isLoading());

    // Reaching the new end is a new reach: it asks past the fourteen, and page 10 never again.
    for (int i = 0; i < 60; ++i) UserInput::wheel(over, {0, 1});
    settle(3);
    EXPECT_EQ(offsets(), (std::vector<std::string>{"0", "10", "20"}));
    Window::layoutAll();
    const View* last = findText("关于2016年清明节放假安排的通知");
    ASSERT_NE(last, nullptr);
    const Rect shown = list.screenFrame();
    EXPECT_GE(last->screenFrame().y, shown.y);
    EXPECT_LE(last->screenFrame().maxY(), shown.maxY()) << "the fourteenth notice is in sight";
}

TEST_F(NotesBoardTest, AThreeLineTitleIsTwoBoldLinesTallerAndEverySummaryEndsInsideItsCard)
{
    const Font bold = Font::boldSystem(16);
    const double width = MainScreen::width() - 34;
    std::string threeLines;
    while (TextMeasurer::lineCount(threeLines, bold, width) < 3) threeLines += "通";
    Value one = notice(1, "短标题"), three = notice(2, threeLines);
    EXPECT_NEAR(NotesCell::rowHeight(three) - NotesCell::rowHeight(one), 2 * TextMeasurer::lineHeight(bold), 0.01);

    // The sample school's notices: one- and three-line titles, a long summary, none at all.
    open(Value());
    ASSERT_EQ(rows(), 10u);
    for (int row = 0; row < 10; ++row) {
        SCOPED_TRACE(row);
        auto made = std::dynamic_pointer_cast<NotesCell>(board->cellForRow(*board->myTableView, {0, row}));
        ASSERT_NE(made, nullptr);
        NotesCell& shown = *made;
        const Value& record = board->arrayNotes().at(static_cast<size_t>(row));
        EXPECT_EQ(board->myTableView->rectForRow({0, row}).height, record["height"].toDouble());
        const Rect card = shown.bg()->frame();
        EXPECT_DOUBLE_EQ(card.x, 9);
        EXPECT_DOUBLE_EQ(card.y, shown.time()->frame().maxY() + 5);
        EXPECT_DOUBLE_EQ(card.width, MainScreen::width() - 18);
        EXPECT_DOUBLE_EQ(card.height, record["height"].toDouble() - 55);
        EXPECT_DOUBLE_EQ(shown.title()->frame().x, card.x + 8);
        EXPECT_DOUBLE_EQ(shown.title()->frame().width, card.width - 16);
        EXPECT_DOUBLE_EQ(shown.content()->frame().y, shown.title()->frame().maxY() + 5);
        EXPECT_LE(shown.content()->frame().maxY(), card.maxY());
        EXPECT_LE(card.maxY(), record["height"].toDouble());
        EXPECT_EQ(shown.time()->text(), record["createDate"].toText());
        EXPECT_EQ(shown.content()->text(), record["description"].toText());
    }
}

TEST_F(NotesBoardTest, TappingARowTwiceRaisesItsCountByTwoAndOpensItsPageWithAPlainGet)
{
    open(Value());
    ASSERT_EQ(cell(0).dictNote()["id"].toInt(), 31);
    ASSERT_EQ(cell(0).count()->text(), "12");
    for (int visit = 1; visit <= 2; ++visit) {
        NotesDetailBoard& detail = openRow(0);
        EXPECT_EQ(detail.title(), "详情");
        ASSERT_NE(detail.webView(), nullptr);
        EXPECT_EQ(detail.webView()->frame(), (Rect{0, 0, MainScreen::width(), MainScreen::height() - 64}));
        EXPECT_EQ(detail.pageAddress(), schoolUrl() + kNoticePagePath + "?id=31");
        ASSERT_TRUE(waitForRequestsTo(kNoticePagePath, static_cast<size_t>(visit)));
        back();
    }
    EXPECT_EQ(cell(0).count()->text(), "14");
    EXPECT_EQ(board->arrayNotes().at(0)["visitCount"].toText(), "14");
    for (const auto& request : requestsTo(kNoticePagePath)) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_TRUE(request.fields.empty());
        EXPECT_FALSE(request.hasHeader("sessionId"));
        EXPECT_EQ(request.query, "id=31");
    }
    EXPECT_EQ(requestsTo(kNoticeListPath).size(), 1u) << "the count is never sent";
}

TEST_F(NotesBoardTest, AnIdFromTheServerStaysOneQueryValue)
{
    open(ok(Value::array({notice("3&x=1#y", "标题")})));
    openRow(0);
    ASSERT_TRUE(waitForRequestsTo(kNoticePagePath, 1));
    const schoolsim::SimRequest request = requestsTo(kNoticePagePath).front();
    ASSERT_EQ(request.queryFields.size(), 1u);
    EXPECT_EQ(request.queryFields[0], (std::pair<std::string, std::string>{"id", "3&x=1#y"}));
}


// Notice texts of `bytes` (about): Chinese, words with spaces, one unbroken word, or empty lines
// ended by CR LF pairs, begun by a serial so that no two are the same.
std::string noticeText(int kind, size_t bytes, int serial)
{
    static const char* const kPieces[] = {"今天的课堂笔记，请复习。", "please read unit three ", "unbrokenwordwithoutspaces",
                                          "\r\n"};
    std::string text = std::to_string(serial);
    const std::string piece = kPieces[kind % 4];
    text.reserve(bytes + piece.size());
    while (text.size() < bytes) text += piece;
    return text;
}

Value noticeWithTexts(int id, const std::string& title, const std::string& description)
{
    Value made = notice(id, title);
    made.set("description", description);
    return made;
}

std::string heightText(double height)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", height);
    return text;
}

// A row whose texts are long is first as high as a screen of each and measured whole off the
// run loop: once measured, every row is exactly as high as its texts wrapped whole, and its title
// and summary take their whole heights.
TEST_F(NotesBoardTest, LongNoticesAreMeasuredWholeOffTheRunLoopToTheSameHeights)
{
    Value page = Value::array();
    std::vector<std::string> expected;
    for (int i = 0; i < 10; ++i) {
        const size_t bytes = i < 2 ? 200 : 3000 * size_t(i);   // two measured at once, eight off the loop
        page.append(noticeWithTexts(i + 1, noticeText(i % 3, bytes / 4, i), noticeText((i + 1) % 3, bytes, i)));
        expected.push_back(heightText(NotesCell::rowHeight(page.at(size_t(i)))));
    }
    TextMeasurer::clearCaches();
    open(ok(page));
    ASSERT_TRUE(pumpUntil([&] { return board->heightsMeasuring() == 0; }));
    ASSERT_EQ(rows(), 10u);
    const double width = NotesCell::textWidth();
    for (size_t row = 0; row < 10; ++row) {
        SCOPED_TRACE(row);
        const Value& record = board->arrayNotes().at(row);
        EXPECT_EQ(record["height"].toText(), expected[row]);
        auto made = std::dynamic_pointer_cast<NotesCell>(board->cellForRow(*board->myTableView, {0, int(row)}));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->title()->frame().height,
                  TextMeasurer::textSize(record["title"].toText(), Font::boldSystem(16), {width, TextMeasurer::kNoLimit}).height);
        EXPECT_EQ(made->content()->frame().height,
                  TextMeasurer::textSize(record["description"].toText(), Font::system(13), {width, TextMeasurer::kNoLimit}).height);
    }
}

// A page of ten notices with a megabyte of title and of summary each: the run loop lays out
// only what the screen shows of them (the rows first a screen of text high, then measured whole
// on a worker, and a card showing at most ten thousand lines of a text), not the twenty
// megabytes, nor the half a million lines of a megabyte of CR LF pairs. Twenty megabytes are past what a reply may hold, so
// the page is handed to the screen as a reply would hand it.
TEST_F(NotesBoardTest, APageOfMegabyteNoticesLaysOutOnTheRunLoopOnlyWhatShows)
{
    constexpr size_t kMegabyte = size_t(1) << 20;
    Value page = Value::array();
    for (int i = 0; i < 10; ++i)
        page.append(noticeWithTexts(i + 1, noticeText(i, kMegabyte, i), noticeText(i + 1, kMegabyte, i)));
    open(Value());
    const size_t before = TextMeasurer::charactersLaidOutHere();
    board->showPage(page);
    Snapshot::ofScreen();
    ASSERT_TRUE(pumpUntil([&] { return board->heightsMeasuring() == 0; }, std::chrono::minutes(10)));
    ASSERT_EQ(rows(), 10u);
    // The list as measured, at its top and within its first and second rows.
    TableView& list = *board->myTableView;
    list.layoutIfNeeded();
    Snapshot::ofScreen();
    for (double y : {list.rectForRow({0, 0}).height / 2, list.rectForRow({0, 1}).y + 1000}) {
        list.setContentOffset({0, y});
        list.layoutIfNeeded();
        Snapshot::ofScreen();
    }
    EXPECT_LT(TextMeasurer::charactersLaidOutHere() - before, 100000u);
    // Each row is its texts' whole height: taller than a screen by far.
    EXPECT_GT(list.rectForRow({0, 0}).height, 100 * MainScreen::height());
}

}  // namespace
