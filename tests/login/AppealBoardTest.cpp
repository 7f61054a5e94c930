/*
 * Tests the appeal screen, which is reached before sign-in. SetUp keeps the harness's school but
 * clears the login flag. It gives the screen a fixed number and user id and wraps it in Counted,
 * so tests can wait for replies that show nothing. Tests type a reason into the second text view
 * and tap the appeal button. They then check the fields and headers of the request the simulator
 * received, the tip or alert shown, and whether the screen stays or closes.
 */
#include "login/AccountScreenHarness.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "SimRequest.h"
#include "core/LoginStore.h"
#include "platform/ui/SignalTextView.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/View.h"
#include "views/login/AppealBoard.h"

using namespace platform;

namespace {

constexpr const char* kAppealPath = "app/user/add_appeal.action";
constexpr const char* kAppealFiled = "您的申诉内容已提交成功，等待管理员审核";

class AppealBoardTest : public AccountScreenHarness {
protected:
    void SetUp() override
    {
        AccountScreenHarness::SetUp();
        // Before sign-in: the verified user and the number typed on the sign-in screen.
        LoginStore::setHasLogin(false);
        auto screen = make<Counted<AppealBoard>>();
        // The number fills the first text view, which takes no touches; the id goes out as userId.
        screen->setStrPhone("13900000001");
        screen->setStrUid("42");
        board = screen;
        pushOverFirst(screen);
    }

    // textView[0] holds the number and textView[1] the reason.
    SignalTextView& reason() const { return *board->textView[1]; }
    void appeal(const std::string& text)
    {
        type(reason(), text);
        tapText("确定申诉");
    }
    void appealAndWait(const std::string& text)
    {
        appeal(text);
        // Waits for the first handled reply only, so each test calls this once per board.
        ASSERT_TRUE(pumpUntil([&] { return board->handled == 1; }));
    }

    std::shared_ptr<Counted<AppealBoard>> board;
};

TEST_F(AppealBoardTest, ShowsTheNumberItCannotChangeAndTheForm)
{
    EXPECT_EQ(visibleScreen()->title(), "申诉");
    for (const char* text : {"手机号:", "申诉理由:", "确定申诉"}) EXPECT_NE(viewWithText(text), nullptr) << text;
    SignalTextView& phone = *board->textView[0];
    EXPECT_EQ(phone.text(), "13900000001");
    EXPECT_EQ(phone.frame(), (Rect{105, 21, 195, 40}));
    EXPECT_EQ(reason().frame(), (Rect{105, 70, 195, 100}));
    EXPECT_FALSE(phone.isUserInteractionEnabled());
}

TEST_F(AppealBoardTest, ABlankReasonAsksForOneAndSendsNothing)
{
    // Spaces and a tab count as blank. The tip is a Message rather than a Failure, and no request
    // is made.
    appeal(" \t ");
    EXPECT_EQ(tipText(), "请填写申诉内容");
    EXPECT_EQ(ToastCenter::shared().kind(), ToastCenter::Kind::Message);
    pumpFor();
    EXPECT_TRUE(requestsTo(kAppealPath).empty());
}

TEST_F(AppealBoardTest, AnAcceptedAppealSendsNumberUserAndReasonAsTypedThenCloses)
{
    appealAndWait("  号码被他人占用 ");
    auto request = lastRequestTo(kAppealPath);
    EXPECT_EQ(fieldNames(request), (std::vector<std::string>{"phone", "userId", "content"}));
    EXPECT_EQ(request.field("phone"), "13900000001");
    EXPECT_EQ(request.field("userId"), "42");
    // The reason goes out untrimmed, unlike the passwords on the password screen.
    EXPECT_EQ(request.field("content"), "  号码被他人占用 ");
    // No sessionId header is sent, matching the signed-out state set up above.
    EXPECT_FALSE(request.hasHeader("sessionId"));
    EXPECT_EQ(alertMessage(), kAppealFiled);
    EXPECT_EQ(alertButtons(), (std::vector<std::string>{"确定"}));
    // Half a second lets the close finish and brings back the first screen.
    advance(0.5);
    EXPECT_EQ(visibleScreen(), firstScreen());
}

TEST_F(AppealBoardTest, AnEmptyNumberIsSentEmpty)
{
    // A fresh board without setStrPhone is pushed over the one from SetUp. board now points at it,
    // so handled is counted on the new screen.
    auto screen = make<Counted<AppealBoard>>();
    screen->setStrUid("42");
    board = screen;
    pushOverFirst(screen);
    appealAndWait("理由");
    // The phone field is still sent, as an empty string.
    EXPECT_TRUE(lastRequestTo(kAppealPath).hasField("phone"));
    EXPECT_EQ(lastRequestTo(kAppealPath).field("phone"), "");
}

TEST_F(AppealBoardTest, RefusalsShowTheServersWordsExceptNoDataAnd110)
{
    struct Case {
        const char* body;
        const char* tip;
    };
    type(reason(), "理由");
    // A refusal with ERRMSG shows it as a Failure tip, even with an ERRCODE other than 110. The
    // 无数据 message, STATUS 110 and ERRCODE 110 show nothing.
    for (const Case& c : {Case{R"({"STATUS":1,"ERRCODE":3,"ERRMSG":"该号码无需申诉"})", "该号码无需申诉"},
                          Case{R"({"STATUS":2,"ERRMSG":"无数据"})", ""},
                          Case{R"({"STATUS":110,"ERRMSG":"会话过期"})", ""},
                          Case{R"({"STATUS":4,"ERRCODE":110,"ERRMSG":"会话过期"})", ""}}) {
        SCOPED_TRACE(c.body);
        sim().http().script(kAppealPath, schoolsim::SimScript::replyWith(schoolsim::SimReply::json(c.body)));
        int before = board->handled;
        tapText("确定申诉");
        ASSERT_TRUE(pumpUntil([&] { return board->handled == before + 1; }));
        EXPECT_EQ(tipText(), c.tip);
        // The kind is checked only in the cases that show a tip.
        if (*c.tip) {
            EXPECT_EQ(ToastCenter::shared().kind(), ToastCenter::Kind::Failure);
        }
        EXPECT_EQ(shownAlert(), nullptr);
        EXPECT_EQ(visibleScreen(), board.get());
        // The typed reason survives every refusal.
        EXPECT_EQ(reason().text(), "理由");
        letTipClose();
    }
}

TEST_F(AppealBoardTest, ALostConnectionAlertsAndKeepsTheReason)
{
    // Unlike the password screen, a lost connection here raises an alert; pressing its button
    // leaves the screen and the reason as they were.
    dropConnection(kAppealPath);
    appealAndWait("理由");
    EXPECT_EQ(alertMessage(), "网络不给力，请检查网络");
    pressAlertButton("确定");
    EXPECT_EQ(reason().text(), "理由");
    EXPECT_EQ(visibleScreen(), board.get());
}

TEST_F(AppealBoardTest, ATapOnTheScreenPutsTheKeyboardAway)
{
    type(reason(), "理由");
    EXPECT_TRUE(reason().isFirstResponder());
    // The point (5, 200) lies left of x 105, where both text views start, so the tap lands on the
    // screen itself.
    tap(Point{5, 200});
    EXPECT_FALSE(reason().isFirstResponder());
}

}  // namespace
