#include "StoreTestSupport.h"
#include "support/AppHarness.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "SimRequest.h"

#include "core/shell/MainBoard.h"
#include "messaging/ChatBoard.h"
#include "core/FaceSelectView.h"
#include "core/CVScrollPageViewController.h"
#include "messaging/MessageRequest.h"
#include "messaging/MojiView.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Utf16.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/render/Snapshot.h"
#include "support/PeakMemory.h"
#include "platform/gfx/ImageProbe.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/PageControl.h"
#include "platform/gfx/PixelImage.h"
#include "platform/ui/AutoGrowTextView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Window.h"

#include <algorithm>

using namespace platform;

namespace {

constexpr const char* kSendPath = "app/talk/send_msg.action";
constexpr const char* kChatPollPath = "app/common/get_all_msg.action";

PixelImageRef chatPicture(int width, int height)
{
    return std::make_shared<PixelImage>(width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 3, 200));
}

Value sent(const Value& result = Value())
{
    Value body = Value::dict({{"STATUS", 0}, {"ERRMSG", ""}});
    if (!result.isAbsent()) body.set("result", result);
    return body;
}

class ChatBoardTest : public AppHarness {
protected:
    void TearDown() override
    {
        MainScreen::reset();
        AppHarness::TearDown();
    }

    void start()
    {
        signIn();
        startApp();
    }

    ChatBoard& open(const std::string& partner = "12", const std::string& name = "李老师")
    {
        chat_ = make<ChatBoard>();
        chat_->setDictFriend(Value::dict({{"id", partner}, {"nickName", name}}));
        MainBoard::sharedInstance()->stack()->push(chat_, true);
        advance(BoardStack::kPushDuration);
        // The poll of the opening is answered before the test goes on: a send's answer, queued
        // by the simulator for the next poll, must not land in it.
        pumpFor();
        return *chat_;
    }

    // Rows of the partner's chat in the store, each "sender:content".
    static std::string storedChat(const std::string& partner = "12")
    {
        std::string rows;
        Value stored = ChatDB::sharedInstance()->queryFriendMessage(partner);
        for (const Value& row : stored.elements())
            rows += (rows.empty() ? "" : ",") + row["sendUserId"].toText() + ":" + row["content"].toText();
        return rows;
    }
    static std::string conversations()
    {
        return readStoreColumn(messageStorePath(),
                               "SELECT friendId || ':' || friendName || ':' || unReadCount FROM message ORDER BY friendId");
    }
    // Whether the list shows its end.
    bool showsEnd() const
    {
        TableView& list = *chat_->myTableView;
        return list.contentOffset().y + list.height() >= list.contentSize().height - 0.5;
    }
    void storeHistory(int rows)
    {
        for (int i = 0; i < rows; ++i) {
            Value row = chatMessage("h" + std::to_string(i), "12", 1, "第" + std::to_string(i) + "条",
                                    "20160301 10:" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ":00");
            ChatDB::sharedInstance()->insert(row);
        }
    }
    // What a visit to a chat cost: the chat opened, its list drawn at its end, at its top and at
    // three places between, then left, opened again and drawn.
    struct VisitCost {
        size_t laidOut = 0;   // characters handed to the layout engine
        size_t views = 0;     // the most views the list held at once
        long grown = 0;       // bytes the process's peak grew by
    };
    VisitCost visitChat(const std::string& partner, int openings = 2)
    {
        VisitCost cost;
        const long peakBefore = peakMemoryBytes();
        const size_t laidOutBefore = TextMeasurer::charactersLaidOut();
        auto look = [&] {
            TableView& list = *chat_->myTableView;
            list.layoutIfNeeded();
            Snapshot::ofScreen();
            cost.views = std::max(cost.views, countViews(list));
        };
        for (int opening = 0; opening < openings; ++opening) {
            open(partner);
            advance(1);
            look();
            TableView& list = *chat_->myTableView;
            const double end = std::max(0.0, list.contentSize().height - list.height());
            for (double share : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                list.setContentOffset({0, end * share});
                look();
            }
            MainBoard::sharedInstance()->stack()->pop(false);
            pumpFor();
            chat_.reset();
        }
        cost.laidOut = TextMeasurer::charactersLaidOut() - laidOutBefore;
        cost.grown = peakMemoryBytes() - peakBefore;
        return cost;
    }
    VisitCost visitChatOnce(const std::string& partner) { return visitChat(partner, 1); }
    // The next poll, due within the poller's normal interval, brings the message; it is filed.
    void replyToPoll(const Value& message)
    {
        reply(kChatPollPath, sent(Value::array({message})));
        const std::string id = message["sendUserId"].toText();
        advance(MessageRequest::kNormalSeconds);
        EXPECT_TRUE(pumpUntil([&id] { return ChatDB::sharedInstance()->queryFriendMessage(id).count() == 1; }));
        pumpFor();
    }
    // What a user's visit to a chat from the conversation list raises the process's peak by, once
    // the poll that brings the partner's message is filed (counted from what the process then
    // holds, the simulator's copies of the reply let go): the list drawn, the chat opened from its
    // row and drawn at its end, dragged and drawn, left for the list drawn again, and opened and
    // drawn again, each picture drawn as the program draws what it shows.
    long peakOfVisitFromList(const std::string& name, const Value& message)
    {
        replyToPoll(message);
        startPeakAfresh();
        const long before = processResidentBytes();
        auto look = [] {
            Window::layoutAll();
            Snapshot::ofScreen();
        };
        BoardStack& stack = *MainBoard::sharedInstance()->stack();
        MainBoard::sharedInstance()->selectIndexPage(4);
        advance(1);
        look();
        for (int opening = 0; opening < 2; ++opening) {
            EXPECT_NE(tapText(name), nullptr);
            advance(BoardStack::kPushDuration + 1);
            auto* chat = dynamic_cast<ChatBoard*>(stack.topViewController());
            if (!chat) {
                ADD_FAILURE() << "no chat opened";
                return 0;
            }
            look();
            if (opening == 0) {
                TableView& list = *chat->myTableView;
                list.setContentOffset({0, std::max(0.0, list.contentOffset().y - 2000)});
                look();
            }
            stack.pop(true);
            advance(BoardStack::kPushDuration + 1);
            look();
        }
        return processPeakBytes() - before;
    }
    static size_t countViews(const View& view)
    {
        size_t n = 1;
        for (const auto& sub : view.subviews()) n += countViews(*sub);
        return n;
    }
    void typeAndSend(const std::string& text)
    {
        type(*chat_->textView()->internalTextView(), text);
        tap(*chat_->btnSend());
    }

    std::shared_ptr<ChatBoard> chat_;
};

TEST_F(ChatBoardTest, TextIsSentAsTypedFiledInBothStoresAndShownOnce)
{
    start();
    open();
    typeAndSend("  hi [微笑] ");
    tap(*chat_->btnSend());   // a second tap while the first is on its way sends nothing
    ASSERT_TRUE(waitForRequestsTo(kSendPath, 1));
    pumpFor();
    auto requests = requestsTo(kSendPath);
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.fieldNames(), (std::vector<std::string>{"id", "bisId", "bisType", "talkType", "talkContent"}));
    EXPECT_EQ(request.field("id"), kUserId);
    EXPECT_EQ(request.field("bisId"), "12");
    EXPECT_EQ(request.field("bisType"), "1");
    EXPECT_EQ(request.field("talkType"), "1");
    EXPECT_EQ(request.field("talkContent"), "  hi [微笑] ");
    EXPECT_EQ(request.header("sessionId"), kSessionId);

    EXPECT_EQ(storedChat(), "7:  hi [微笑] ");
    EXPECT_EQ(conversations(), "12:李老师:0");
    EXPECT_EQ(chat_->textView()->text(), "");
    EXPECT_FALSE(chat_->btnSend()->isEnabled());
    ASSERT_EQ(chat_->arrayMessage().count(), 1u);
    EXPECT_EQ(chat_->myTableView->numberOfRows(0), 1);

    // The guard is down again: the next text goes out.
    typeAndSend("再见");
    ASSERT_TRUE(waitForRequestsTo(kSendPath, 2));
    EXPECT_EQ(storedChat(), "7:  hi [微笑] ,7:再见");
}

TEST_F(ChatBoardTest, TheListScrollsToItsEndAfterATextNotAfterAPicture)
{
    start();
    storeHistory(20);
    open();
    advance(1);
    EXPECT_TRUE(showsEnd());
    chat_->myTableView->setContentOffset({0, 0});
    chat_->imagePickerDidFinishPicking(*make<ImagePicker>(), chatPicture(20, 20));
    ASSERT_TRUE(waitForRequestsTo(kSendPath, 1));
    advance(1);
    EXPECT_EQ(chat_->myTableView->numberOfRows(0), 21);
    EXPECT_EQ(chat_->myTableView->contentOffset().y, 0);
    typeAndSend("hi");
    ASSERT_TRUE(waitForRequestsTo(kSendPath, 2));
    advance(1);
    EXPECT_EQ(chat_->myTableView->numberOfRows(0), 22);
    EXPECT_TRUE(showsEnd());
}

TEST_F(ChatBoardTest, PicturesGoAsPngAtMostSixHundredFortyWide)
{
    struct Case {
        int width, height;
        int sentWidth, sentHeight;
    } cases[] = {{641, 100, 640, 100}, {1280, 960, 640, 480}, {640, 2000, 640, 2000}, {30, 20, 30, 20}};
    start();
    open();
    typeAndSend("");
    chat_->textView()->setText("草稿");
    size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        chat_->imagePickerDidFinishPicking(*make<ImagePicker>(), chatPicture(c.width, c.height));
        EXPECT_EQ(tipText(), ChatBoard::kSendingTip);
        ASSERT_TRUE(waitForRequestsTo(kSendPath, ++count));
        const auto request = requestsTo(kSendPath).back();
        EXPECT_EQ(request.partNames, (std::vector<std::string>{"id", "bisId", "bisType", "talkType", "file"}));
        EXPECT_EQ(request.field("talkType"), "2");
        ASSERT_EQ(request.files.size(), 1u);
        auto info = probeImage(request.files[0].bytes);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->format, "png");
        EXPECT_EQ(info->width, c.sentWidth);
        EXPECT_EQ(info->height, c.sentHeight);
        EXPECT_EQ(tipText(), "");
    }
    EXPECT_EQ(chat_->textView()->text(), "草稿");
    EXPECT_EQ(chat_->arrayMessage().count(), std::size(cases));
    EXPECT_EQ(chat_->arrayMessage().at(0)["contentType"].toInt(), 2);
}

TEST_F(ChatBoardTest, FailedAndRefusedSendsKeepTheInputAndStoreNothing)
{
    struct Case {
        const char* name;
        Value body;   // absent: the connection drops
        bool alert;
    } cases[] = {
        {"dropped", Value(), true},
        {"status 1", Value::dict({{"STATUS", 1}, {"ERRMSG", "x"}}), false},
    };
    start();
    open();
    size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.body.isAbsent())
            dropConnection(kSendPath);
        else
            reply(kSendPath, c.body);
        typeAndSend("hi");
        ASSERT_TRUE(waitForRequestsTo(kSendPath, ++count));
        EXPECT_EQ(shownAlert() != nullptr, c.alert);
        if (c.alert) {
            EXPECT_EQ(alertMessage(), "网络不给力，请检查网络");
            pressAlertButton("确定");
        }
        EXPECT_EQ(chat_->textView()->text(), "hi");
        EXPECT_EQ(storedChat(), "");
        EXPECT_EQ(conversations(), "");
        EXPECT_EQ(chat_->arrayMessage().count(), 0u);
        chat_->textView()->setText("");
    }
    // A dropped picture takes its tip down too.
    dropConnection(kSendPath);
    chat_->imagePickerDidFinishPicking(*make<ImagePicker>(), chatPicture(10, 10));
    EXPECT_EQ(tipText(), ChatBoard::kSendingTip);
    ASSERT_TRUE(waitForRequestsTo(kSendPath, ++count));
    EXPECT_EQ(tipText(), "");
    EXPECT_NE(shownAlert(), nullptr);
    pressAlertButton("确定");
}

// A send the server took (STATUS 0) is filed and shown as the user sent it, whatever its echo
// holds: the echo lends only its sound id, time and picture address.
TEST_F(ChatBoardTest, ASendTheServerTookShowsAsSentWhateverItsEcho)
{
    // The echo's time when it is one the list files among the others, else now; its sender's
    // name and picture only when it names the user.
    struct Case {
        const char* name;
        Value body;
        const char* date = nullptr;   // none: now
    } cases[] = {
        {"no result", sent()},
        {"result not a message", sent(Value("ok"))},
        {"empty result", sent(Value::dict())},
        {"odd kinds, no content", sent(Value::dict({{"sendUserId", kUserId}, {"msgType", -1}, {"contentType", 7}, {"content", Value::null()}}))},
        {"another sender",
         sent(Value::dict({{"sendUserId", "99"}, {"msgType", 1}, {"contentType", 1}, {"content", "x"},
                           {"sendUserName", "别人"}, {"sendUserPic", "http://x/other.png"}, {"sendDate", "20160302 10:00:00"}})),
         "20160302 10:00:00"},
        {"the user's echo",
         sent(Value::dict({{"sendUserId", kUserId}, {"msgType", 1}, {"contentType", 1}, {"content", "x"},
                           {"sendUserName", "新名字"}, {"sendUserPic", "http://x/me.png"}}))},
        {"a friend request", sent(Value::dict({{"sendUserId", kUserId}, {"msgType", 2}, {"contentType", 1}, {"content", "hi"}}))},
        {"a picture for a text", sent(Value::dict({{"sendUserId", kUserId}, {"msgType", 1}, {"contentType", 2}, {"content", "http://x/p.png"}}))},
        {"an odd date", sent(Value::dict({{"sendUserId", kUserId}, {"msgType", 1}, {"contentType", 1}, {"content", "hi"}, {"sendDate", "soon"}}))},
        {"the year 0", sent(Value::dict({{"sendUserId", "99"}, {"sendDate", "00000101 00:00:00"}}))},
        {"1970", sent(Value::dict({{"sendUserId", "99"}, {"sendDate", "19700101 08:00:00"}}))},
        {"1999", sent(Value::dict({{"sendUserId", "99"}, {"sendDate", "19991231 23:59:59"}}))},
        {"2000", sent(Value::dict({{"sendUserId", "99"}, {"sendDate", "20000101 00:00:00"}})), "20000101 00:00:00"},
        {"2100", sent(Value::dict({{"sendUserId", "99"}, {"sendDate", "21001231 23:59:59"}})), "21001231 23:59:59"},
        {"2101", sent(Value::dict({{"sendUserId", "99"}, {"sendDate", "21010101 00:00:00"}}))},
        {"9999", sent(Value::dict({{"sendUserId", "99"}, {"sendDate", "99991231 23:59:59"}}))},
    };
    start();
    open();
    const Value own = LoginStore::ownRecord();
    // The stored rows in any order: a readable time files a row by it.
    auto sortedRows = [](const std::string& joined) {
        std::vector<std::string> rows;
        for (size_t at = 0; at <= joined.size();) {
            const size_t comma = std::min(joined.find(',', at), joined.size());
            rows.push_back(joined.substr(at, comma - at));
            at = comma + 1;
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    size_t count = 0;
    std::string stored;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reply(kSendPath, c.body);
        const std::string text = std::string("文字") + std::to_string(count);
        typeAndSend(text);
        ASSERT_TRUE(waitForRequestsTo(kSendPath, ++count));
        EXPECT_EQ(shownAlert(), nullptr);
        EXPECT_EQ(chat_->textView()->text(), "");
        stored += (stored.empty() ? "" : ",") + std::string(kUserId) + ":" + text;
        EXPECT_EQ(sortedRows(storedChat()), sortedRows(stored));
        EXPECT_EQ(conversations(), "12:李老师:0");
        ASSERT_EQ(chat_->arrayMessage().count(), count);
        const Value& shown = chat_->arrayMessage().at(count - 1);
        EXPECT_EQ(shown["msgType"].toInt(), 1);
        EXPECT_EQ(shown["contentType"].toInt(), 1);
        EXPECT_EQ(shown["content"].toText(), text);
        EXPECT_EQ(shown["sendDate"].toText(), c.date ? c.date : MessageDB::sharedInstance()->getCurrentTime());
        const Value& echo = c.body["result"];
        const bool ownEcho = echo["sendUserId"].toText() == kUserId;
        EXPECT_EQ(shown["sendUserName"], ownEcho ? echo["sendUserName"] : own["nickName"]);
        EXPECT_EQ(shown["sendUserPic"], ownEcho ? echo["sendUserPic"] : own["picUrl"]);
        EXPECT_EQ(chat_->myTableView->numberOfRows(0), static_cast<int>(count));
    }
    // A picture is a picture whatever the echo names, with the address it gave when that is a
    // web address, else none.
    const std::pair<Value, std::string> addresses[] = {
        {Value("http://x/p.png"), "http://x/p.png"}, {Value("HTTPS://x/p.png"), "HTTPS://x/p.png"},
        {Value("不是地址"), ""},                      {Value("ftp://x/p.png"), ""},
        {Value("file:///etc/passwd"), ""},          {Value(12), ""},
    };
    for (const auto& [address, kept] : addresses) {
        SCOPED_TRACE(address.toText());
        reply(kSendPath, sent(Value::dict({{"sendUserId", kUserId}, {"msgType", 1}, {"contentType", 1}, {"content", address}})));
        chat_->imagePickerDidFinishPicking(*make<ImagePicker>(), chatPicture(10, 10));
        ASSERT_TRUE(waitForRequestsTo(kSendPath, ++count));
        pumpFor();
        ASSERT_EQ(chat_->arrayMessage().count(), count);
        EXPECT_EQ(chat_->arrayMessage().at(count - 1)["contentType"].toInt(), 2);
        EXPECT_EQ(chat_->arrayMessage().at(count - 1)["content"].toText(), kept);
    }
}

// A message of 200,000 characters, delivered by the poll and kept in the store, costs a visit
// to its chat what a short one costs: no view per character, only the characters shown handed
// to the layout engine (each distinct one measured once), and memory within 100 MB.
TEST_F(ChatBoardTest, ALongMessageCostsItsChatWhatAShortOneCosts)
{
    const std::string shortText = "长消息 long message [微笑] 字";
    std::string longText;
    for (size_t n = 0; n < 200000; n += codePoints(shortText).size()) longText += shortText;
    start();
    pumpFor();
    // The short chat's first opening polls, and the poll brings both messages.
    reply(kChatPollPath, sent(Value::array({chatMessage("s1", "13", 1, shortText, "20160301 10:00:00"),
                                        chatMessage("l1", "12", 1, longText, "20160301 10:00:01")})));
    const VisitCost shortVisit = visitChat("13");
    ASSERT_EQ(storedChat("13"), "13:" + shortText);
    ASSERT_EQ(storedChat("12"), "12:" + longText);
    const VisitCost longVisit = visitChat("12");
    EXPECT_LE(longVisit.views, shortVisit.views);
    EXPECT_LT(longVisit.laidOut, shortVisit.laidOut + 2000) << shortVisit.laidOut;
    if (kMemoryBoundsChecked) {
        EXPECT_LT(longVisit.grown, 100L << 20);
    }
    // The loop turns on at once.
    bool ran = false;
    RunLoop::main().post([&ran] { ran = true; });
    EXPECT_TRUE(pumpUntil([&ran] { return ran; }));

    // The row is as high as the text laid out, in the same bounded pass.
    open("12");
    ASSERT_EQ(chat_->arrayMessage().count(), 1u);
    const double laidHeight = MojiView::layout(longText, 150).height;
    EXPECT_GT(laidHeight, 100000);
    EXPECT_EQ(chat_->arrayMessage().at(0)["height"].toText(), std::to_string(static_cast<int>(laidHeight + 40 + 30)));
    auto shown = ViewQuery::allOfClass(*chat_->myTableView, "MojiView");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->frame().height, laidHeight);
}

// A message of `length` characters cycling through `distinct` code points from `first` (the
// surrogates skipped).
std::string distinctCharacters(size_t length, char32_t first, size_t distinct)
{
    std::vector<std::string> cycle;
    for (char32_t c = first; cycle.size() < distinct; ++c)
        if (c < 0xD800 || c > 0xDFFF) cycle.push_back(toUtf8(c));
    // Made at its size: a text grown by doubling would hold up to as much again, which the
    // tests' peaks would count.
    size_t bytes = 0;
    for (size_t i = 0; i < length; ++i) bytes += cycle[i % distinct].size();
    std::string text;
    text.reserve(bytes);
    for (size_t i = 0; i < length; ++i) text += cycle[i % distinct];
    return text;
}

// A message of many distinct characters: `length` of them cycling through `distinct` code points
// from `first`.
struct DistinctMessage {
    const char* what;
    size_t length;
    char32_t first;
    size_t distinct;
};

void PrintTo(const DistinctMessage& m, std::ostream* os) { *os << m.what; }

// One message per test, so that the heavy ones run apart.
class ChatBoardDistinctTest : public ChatBoardTest, public ::testing::WithParamInterface<DistinctMessage> {};

// Messages of many distinct characters, delivered by the poll, cost their chat what a short one
// costs: each distinct character's width is read from the font once, not laid out on the loop
// one character at a time; the row is laid out once for its height and its view, and reopening
// the chat lays nothing out again; the memory they keep stays within 100 MB.
TEST_P(ChatBoardDistinctTest, MessagesOfDistinctCharactersOpenAndReopenWithBoundedWork)
{
    const DistinctMessage& c = GetParam();
    // What earlier tests in this process laid out is forgotten: a full cache would evict and lay
    // out again what this test counts.
    TextMeasurer::clearCaches();
    start();
    pumpFor();
    const std::string shortText = "长消息 long message [微笑] 字";
    reply(kChatPollPath, sent(Value::array({chatMessage("s1", "13", 1, shortText, "20160301 10:00:00")})));
    const VisitCost shortVisit = visitChat("13");
    const std::string id = "21";
    // The process's peak is counted from before the message exists, as a run of the program
    // would count it: the text, the reply, its parse, the stores and the layout together stay
    // within 100 MB.
    startPeakAfresh();
    const long residentBefore = processResidentBytes();
    const std::string text = distinctCharacters(c.length, c.first, c.distinct);
    reply(kChatPollPath, sent(Value::array({chatMessage("m" + id, id, 1, text, "20160301 10:00:01")})));
    open("13");   // its poll brings the message
    MainBoard::sharedInstance()->stack()->pop(false);
    pumpFor();
    chat_.reset();
    ASSERT_EQ(ChatDB::sharedInstance()->queryFriendMessage(id).count(), 1u);

    struct Work {
        size_t laidOut, advanced, placed;
    };
    auto work = [] { return Work{TextMeasurer::charactersLaidOut(), TextMeasurer::charactersAdvanced(), MojiView::charactersPlaced()}; };
    const Work before = work();
    const size_t keptBefore = MojiView::keptLayoutBytes();
    const VisitCost first = visitChatOnce(id);
    const Work afterFirst = work();
    const VisitCost again = visitChatOnce(id);
    const Work afterAgain = work();

    // Pango lays out only the characters drawn, a screenful at each of the six places looked
    // at: not every distinct character, nor the thousands a font's advance does not give
    // (marks, spaces, complex scripts), which are shaped alone.
    EXPECT_LT(afterFirst.laidOut - before.laidOut, 5000u);
    EXPECT_LT(afterAgain.laidOut - afterFirst.laidOut, 2000u);
    // Each distinct character's width is read once, and the text is walked once for the
    // row's height and its view together.
    EXPECT_LE(afterFirst.advanced - before.advanced, c.distinct);
    EXPECT_LE(afterFirst.placed - before.placed, c.length + 1000);
    EXPECT_EQ(afterAgain.advanced - afterFirst.advanced, 0u);
    EXPECT_LT(afterAgain.placed - afterFirst.placed, 1000u);
    EXPECT_LE(first.views, shortVisit.views);
    EXPECT_LE(again.views, shortVisit.views);
    // What the layouts and the widths keep, counted: a few bytes a line, neither a slot for
    // each character nor a copy of the text, which its row holds.
    EXPECT_LT(MojiView::keptBytes(), size_t(100) << 20);
    EXPECT_LT(MojiView::keptLayoutBytes() - keptBefore, text.size());
    if (kMemoryBoundsChecked) {
        EXPECT_LT(processPeakBytes() - residentBefore, 100L << 20) << "peak " << (processPeakBytes() >> 20) << " MB";
    }
    // The row is as high as the text laid out.
    open(id);
    const double laidHeight = MojiView::layout(text, 150).height;
    EXPECT_EQ(chat_->arrayMessage().at(0)["height"].toText(), std::to_string(static_cast<int>(laidHeight + 40 + 30)));
    MainBoard::sharedInstance()->stack()->pop(false);
    pumpFor();
    chat_.reset();
}

// A long message raises the process's peak, over a visit as the program makes it, little more
// than a message of 200 characters does: the list reads and shows only the head of its last
// message, and the chat keeps the text in its row and its layout, not in copies beside them
// (two million characters: 15 MB more, against 39 MB when the list read the whole text).
TEST_P(ChatBoardDistinctTest, AVisitFromTheListCostsThePeakLittleMoreThanAShortMessage)
{
    const DistinctMessage& c = GetParam();
    // What earlier tests in this process laid out is forgotten: a full cache would evict and lay
    // out again what this test counts.
    TextMeasurer::clearCaches();
    start();
    pumpFor();
    // Texts not laid out by an earlier test of the process: each starts one character on.
    const Value shortMessage = chatMessage("d1", "31", 1, distinctCharacters(200, c.first + 1, std::min<size_t>(c.distinct, 200)),
                                           "20160301 10:00:00");
    const Value longMessage = chatMessage("d2", "32", 1, distinctCharacters(c.length, c.first + 1, c.distinct),
                                          "20160301 10:00:01");
    const long shortPeak = peakOfVisitFromList("name-31", shortMessage);
    MainBoard::sharedInstance()->selectIndexPage(0);
    advance(1);
    const long longPeak = peakOfVisitFromList("name-32", longMessage);
    if (kMemoryBoundsChecked) {
        EXPECT_LT(longPeak - shortPeak, 25L << 20) << "short " << (shortPeak >> 20) << " MB, long " << (longPeak >> 20) << " MB";
    }
}

INSTANTIATE_TEST_SUITE_P(Messages, ChatBoardDistinctTest,
                         ::testing::Values(DistinctMessage{"OneCharacter", 200000, 0x5B57, 1},
                                           DistinctMessage{"BasicPlane", 200000, 0x4E00, 32000},
                                           DistinctMessage{"BeyondTheBasicPlane", 200000, 0x10000, 200000},
                                           DistinctMessage{"TwoMillion", 2000000, 0x10000, 250000},
                                           // Every character of the basic plane from the space on,
                                           // the five thousand a font's advance does not give among them.
                                           DistinctMessage{"TheWholeBasicPlane", 63456, 0x20, 63456}),
                         [](const ::testing::TestParamInfo<DistinctMessage>& info) { return std::string(info.param.what); });

// A poll that writes nothing to the chat store leaves the open chat's rows as they were read,
// not read again beside themselves; the list still scrolls to its end. A poll that brings the
// partner a message reads the chat again.
TEST_F(ChatBoardTest, APollThatWritesNothingKeepsTheRowsAsRead)
{
    start();
    pumpFor();
    storeHistory(30);
    open();
    ASSERT_EQ(chat_->arrayMessage().count(), 30u);
    const Value* firstRow = &chat_->arrayMessage().at(0);
    TableView& list = *chat_->myTableView;
    list.setContentOffset({0, 0});
    size_t polls = requestsTo(kChatPollPath).size();
    advance(MessageRequest::kChatSeconds);
    ASSERT_TRUE(waitForRequestsTo(kChatPollPath, polls + 1));
    pumpFor();
    advance(1);
    EXPECT_EQ(&chat_->arrayMessage().at(0), firstRow);
    EXPECT_TRUE(showsEnd());

    polls = requestsTo(kChatPollPath).size();
    reply(kChatPollPath, sent(Value::array({chatMessage("p1", "12", 1, "在吗", "20160301 11:00:00")})));
    advance(MessageRequest::kChatSeconds);
    ASSERT_TRUE(waitForRequestsTo(kChatPollPath, polls + 1));
    pumpFor();
    ASSERT_EQ(chat_->arrayMessage().count(), 31u);
    EXPECT_EQ(chat_->arrayMessage().at(30)["content"].toText(), "在吗");
}

TEST_F(ChatBoardTest, TheOpenChatPollsEveryFiveSecondsAndStaysReadAfterThePicker)
{
    start();
    pumpFor();
    size_t polls = requestsTo(kChatPollPath).size();
    reply(kChatPollPath, sent(Value::array({chatMessage("p1", "12", 1, "在吗", "20160301 10:00:00"),
                                        chatMessage("o1", "11", 1, "别人", "20160301 10:00:01")})));
    // Opening polls at once, then every 5 s.
    open();
    ASSERT_TRUE(waitForRequestsTo(kChatPollPath, polls + 1));
    EXPECT_EQ(chat_->arrayMessage().count(), 1u);
    EXPECT_EQ(conversations(), "11:name-11:1,12:name-12:0");
    // The push took its time: the clock started when the chat was about to appear.
    advance(4.9 - BoardStack::kPushDuration);
    pumpFor();
    EXPECT_EQ(requestsTo(kChatPollPath).size(), polls + 1);
    advance(0.1);
    ASSERT_TRUE(waitForRequestsTo(kChatPollPath, polls + 2));

    // Covered by the picker and shown again, the chat still takes its partner's messages.
    chat_->sendUISignal(ChatBoard::LOCAL());
    advance(1);
    ASSERT_NE(dynamic_cast<ImagePicker*>(visibleScreen()), nullptr);
    tapText(ImagePicker::kCancelTitle);
    advance(1);
    ASSERT_EQ(visibleScreen(), chat_.get());
    pumpFor();   // the polls of leaving and coming back
    polls = requestsTo(kChatPollPath).size();
    reply(kChatPollPath, sent(Value::array({chatMessage("p2", "12", 1, "还在吗", "20160301 10:00:02")})));
    advance(5);
    ASSERT_TRUE(waitForRequestsTo(kChatPollPath, polls + 1));
    pumpFor();
    EXPECT_EQ(chat_->arrayMessage().count(), 2u);
    EXPECT_EQ(conversations(), "11:name-11:1,12:name-12:0");

    // Leaving polls at once, then every 20 s.
    polls = requestsTo(kChatPollPath).size();
    MainBoard::sharedInstance()->stack()->pop(true);
    advance(BoardStack::kPushDuration);
    ASSERT_TRUE(waitForRequestsTo(kChatPollPath, polls + 1));
    advance(19.5);
    pumpFor();
    EXPECT_EQ(requestsTo(kChatPollPath).size(), polls + 1);
    advance(0.5);
    ASSERT_TRUE(waitForRequestsTo(kChatPollPath, polls + 2));
}

TEST_F(ChatBoardTest, TheBarFollowsTheKeyboardOnAPhoneOnly)
{
    for (bool phone : {true, false}) {
        SCOPED_TRACE(phone);
        MainScreen::setPhone(phone);
        start();
        open();
        double H = MainScreen::height();
        double bottom = H - ChatBoard::kBarsAbove - ChatBoard::kBarHeight;
        tap(*chat_->textView()->internalTextView());
        advance(1);
        double expected = phone ? H - Keyboard::kHeight - ChatBoard::kBarHeight - ChatBoard::kBarsAbove : bottom;
        EXPECT_EQ(chat_->imgToolBar()->frame().y, expected);
        EXPECT_EQ(chat_->myTableView->height(), phone ? expected : bottom);
        // A tap on the list gives the keyboard up.
        tap(*chat_->myTableView);
        advance(1);
        EXPECT_FALSE(Keyboard::isShown());
        EXPECT_EQ(chat_->imgToolBar()->frame().y, bottom);
        MainBoard::sharedInstance()->stack()->pop(false);
        chat_.reset();
        if (phone) {
            shutDown();
            boot();
        }
    }
}

TEST_F(ChatBoardTest, TheEmojiPanelStaysUntilSendAndItsDeleteCellDoesNothing)
{
    start();
    open();
    double H = MainScreen::height();
    tap(*chat_->textView()->internalTextView());
    advance(1);
    chat_->sendUISignal(ChatBoard::FACE());
    advance(1);
    FaceSelectView* panel = chat_->facePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->frame(), (Rect{0, H - 224, MainScreen::width(), 160}));
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(chat_->imgToolBar()->frame().y, H - 224 - ChatBoard::kBarHeight);

    View* first = panel->viewWithTag(1);
    View* del = nullptr;   // the first page's delete cell: the untagged one
    std::shared_ptr<View> firstPage = panel->facePageCtrl()->dequeueReusablePage(0);
    ASSERT_NE(firstPage, nullptr);
    for (View* v : ViewQuery::allOfClass(*firstPage, "SignalButton"))
        if (!del && v->tag() == 0) del = v;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(del, nullptr);
    tap(*first);
    tap(*del);
    EXPECT_EQ(chat_->textView()->text(), "[微笑]");
    EXPECT_TRUE(chat_->btnSend()->isEnabled());

    // A tap on the list leaves the panel up.
    tap(*chat_->myTableView);
    EXPECT_FALSE(panel->isHidden());
    tap(*chat_->btnSend());
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(chat_->imgToolBar()->frame().y, H - ChatBoard::kBarsAbove - ChatBoard::kBarHeight);
    ASSERT_TRUE(waitForRequestsTo(kSendPath, 1));
}

// The wheel over the emoji panel turns it by whole pages, and the dots mark the page shown.
TEST_F(ChatBoardTest, TheWheelTurnsTheEmojiPanelByWholePagesAndTheDotsFollow)
{
    start();
    open();
    chat_->sendUISignal(ChatBoard::FACE());
    advance(1);
    FaceSelectView* panel = chat_->facePanel();
    ASSERT_NE(panel, nullptr);
    ScrollView& pages = *panel->facePageCtrl()->scrollView();
    const Point over = pages.convertToScreen({pages.width() / 2, 40});
    const double width = pages.width();
    const int last = FaceSelectView::kPages - 1;
    // One notch at a time, on past the last page, where it stays.
    for (int notch = 1; notch <= last + 1; ++notch) {
        UserInput::wheel(over, {1, 0});
        advance(1);
        SCOPED_TRACE("after notch " + std::to_string(notch));
        EXPECT_EQ(pages.contentOffset().x, width * std::min(notch, last));
        EXPECT_EQ(panel->facePageCtrl()->pageControl()->currentPage(), std::min(notch, last));
    }
    // Notches in quick succession make one turn.
    for (int i = 0; i < 3; ++i) UserInput::wheel(over, {-1, 0});
    advance(1);
    EXPECT_EQ(pages.contentOffset().x, width * (last - 1));
    EXPECT_EQ(panel->facePageCtrl()->pageControl()->currentPage(), last - 1);
}

// After a message of many lines went, the input is one line again and shows what comes next:
// a face tapped then is seen in it, not left above the view where the tall text had scrolled.
TEST_F(ChatBoardTest, AFaceTappedAfterALongMessageShowsInTheInput)
{
    start();
    open();
    typeAndSend("第1行\n第2行\n第3行\n第4行\n第5行\n第6行\n第7行\n第8行");
    ASSERT_TRUE(waitForRequestsTo(kSendPath, 1));
    pumpFor();
    ASSERT_EQ(chat_->textView()->text(), "");
    chat_->sendUISignal(ChatBoard::FACE());
    advance(1);
    View* smile = chat_->facePanel()->viewWithTag(1);
    ASSERT_NE(smile, nullptr);
    tap(*smile);
    advance(1);
    ASSERT_EQ(chat_->textView()->text(), "[微笑]");

    TextView& input = *chat_->textView()->internalTextView();
    const Rect place = input.screenFrame();
    const Snapshot picture = Snapshot::ofScreen();
    int inked = 0;
    for (double y = place.y + 0.25; y < place.maxY(); y += 0.5) {
        for (double x = place.x + 0.25; x < place.maxX(); x += 0.5) {
            const Color c = picture.pixelAt({x, y});
            inked += c.r + c.g + c.b < 300;
        }
    }
    EXPECT_GT(inked, 40) << "the token's characters are drawn in the input";
}

}  // namespace
