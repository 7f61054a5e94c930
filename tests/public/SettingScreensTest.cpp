/*
 * Runs the settings screens in a freshly launched app. Each test signs in, sets the school's
 * verificationType before launch and opens settings from the right bar button; the helpers then
 * push rows onto the main stack and go back through the left bar button. The tests cover which
 * rows show for each verification type and where they sit, alert switches that are stored only by
 * "完成", feedback that is refused only when blank and sent untrimmed, how each feedback reply is
 * handled, and the keyboard toggle of the feedback text.
 */
#include "support/AppHarness.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "SimScript.h"

#include "core/LoginStore.h"
#include "core/shell/MainBoard.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/SignalScrollView.h"
#include "platform/ui/SignalSwitch.h"
#include "platform/ui/SignalTextView.h"
#include "platform/ui/UiReset.h"
#include "platform/ui/UserInput.h"
#include "public/FeedbackBoard.h"
#include "public/NewMessageBoard.h"
#include "public/SettingBoard.h"

using namespace platform;

namespace {

constexpr const char* kFeedback = "app/user/add_feed_back.action";

class SettingScreensTest : public AppHarness {
protected:
    BoardStack& rootStack() const { return *MainBoard::sharedInstance()->stack(); }

    // Requests and scripts of earlier runs are cleared, and the school record is changed before
    // launch, so the app reads the given verification type as it starts.
    void start(const std::string& verificationType = "0")
    {
        sim().http().clearRequests();
        sim().http().clearScripts();
        signIn();
        Value school = LoginStore::school();
        school.set("verificationType", Value(verificationType));
        LoginStore::setSchool(school);
        startApp();
    }
    // Used between cases so each case runs against a new launch with its own verification type.
    void restart()
    {
        shutDown();
        resetInterfaceState();
        boot();
    }
    SettingBoard& openSettings()
    {
        // The right bar button opens a menu that holds the "设置" entry.
        Button* right = rootStack().naviBar()->rightButton();
        EXPECT_NE(right, nullptr);
        if (right) tap(*right);
        tapText("设置");
        advance(BoardStack::kPushDuration);
        auto* settings = dynamic_cast<SettingBoard*>(visibleScreen());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions that
        // return void.
        EXPECT_NE(settings, nullptr);
        return *settings;
    }
    template <class Screen>
    Screen& openRow(const std::string& text)
    {
        tapText(text);
        advance(BoardStack::kPushDuration);
        auto* screen = dynamic_cast<Screen*>(visibleScreen());
        EXPECT_NE(screen, nullptr) << text;
        return *screen;
    }
    void touchBar(bool left)
    {
        Button* button = left ? rootStack().naviBar()->leftButton() : rootStack().naviBar()->rightButton();
        ASSERT_NE(button, nullptr);
        tap(*button);
    }
    void back()
    {
        touchBar(true);
        advance(BoardStack::kPushDuration);
    }
    // "完成" of the screen in front.
    void done() { touchBar(false); }

    // Reads the stored value; a key never stored reads as false.
    static bool stored(const char* key) { return UserDefaults::standard().boolForKey(key); }
};

TEST_F(SettingScreensTest, RowsByVerificationTypeOpenTheirScreensWithTheLogOutBelow)
{
    struct Row {
        const char* text;
        const char* screen;
        double y;   // in the screen, below the bars
    };
    struct Case {
        const char* type;
        bool scrolls;
        std::vector<Row> rows;
        double logoutY;
    } cases[] = {
        {"0",
         true,
         {{"账号与安全", "AccountSafeBoard", 10},
          {"隐私", "PrivacySettingBoard", 90},
          {"意见反馈", "FeedbackBoard", 150},
          {"新消息提醒", "NewMessageBoard", 210},
          {"关于Velmora", "AboutBoard", 270}},
         350},
        {"1",
         false,
         {{"隐私", "PrivacySettingBoard", 30},
          {"意见反馈", "FeedbackBoard", 90},
          {"新消息提醒", "NewMessageBoard", 150},
          {"关于Velmora", "AboutBoard", 210}},
         290},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        start(c.type);
        SettingBoard& settings = openSettings();
        EXPECT_EQ(settings.myScrollView->isScrollEnabled(), c.scrolls);
        EXPECT_EQ(findText("账号与安全") != nullptr, c.scrolls);
        for (const Row& row : c.rows) {
            SCOPED_TRACE(row.text);
            View* label = findText(row.text);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->screenFrame().y, 64 + row.y);
            tapText(row.text);
            advance(BoardStack::kPushDuration);
            EXPECT_EQ(visibleScreen()->className(), row.screen);
            // Each row's screen is pushed onto the main stack that holds the settings.
            EXPECT_EQ(rootStack().topViewController()->className(), row.screen) << "on the settings' own stack";
            back();
            ASSERT_EQ(visibleScreen(), &settings);
        }
        View* logout = findText("退出登录");
        ASSERT_NE(logout, nullptr);
        EXPECT_EQ(logout->screenFrame().y, 64 + c.logoutY);
        tapText("退出登录");
        EXPECT_EQ(alertTitle(), "您确定要退出登录？");
        // Cancelling keeps the user signed in, so the restart below starts from a signed-in state.
        pressAlertButton("取消");
        restart();
    }
}

TEST_F(SettingScreensTest, SwitchesAreStoredOnlyByDone)
{
    start();
    openSettings();
    auto* alerts = &openRow<NewMessageBoard>("新消息提醒");
    EXPECT_EQ(alerts->title(), "新消息提醒");
    EXPECT_FALSE(alerts->switchNotifition->isOn()) << "off on a new installation";
    EXPECT_FALSE(alerts->switchMessage->isOn());
    EXPECT_EQ(alerts->switchNotifition->frame().maxX(), 290);

    // A tap moves the switch but writes nothing until "完成".
    tap(*alerts->switchNotifition);
    ASSERT_TRUE(alerts->switchNotifition->isOn());
    EXPECT_FALSE(UserDefaults::standard().has(NewMessageBoard::kNotifitionKey)) << "moving stores nothing";
    back();
    EXPECT_FALSE(UserDefaults::standard().has(NewMessageBoard::kNotifitionKey));
    alerts = &openRow<NewMessageBoard>("新消息提醒");
    // The move that was left by back is gone when the screen opens again.
    EXPECT_FALSE(alerts->switchNotifition->isOn());

    tap(*alerts->switchMessage);
    // Done stores both switches, shows a tip and then pops back to the settings.
    done();
    EXPECT_EQ(tipText(), "操作成功");
    advance(BoardStack::kPushDuration);
    EXPECT_EQ(visibleScreen()->className(), "SettingBoard");
    EXPECT_FALSE(stored(NewMessageBoard::kNotifitionKey));
    EXPECT_TRUE(stored(NewMessageBoard::kMessageKey));
    // Reloading shows the value reached the stored defaults, not just memory.
    UserDefaults::standard().reload();
    EXPECT_TRUE(stored(NewMessageBoard::kMessageKey));

    // Stored values are what the next opening shows, and a move left by back keeps them.
    advance(1);
    alerts = &openRow<NewMessageBoard>("新消息提醒");
    EXPECT_FALSE(alerts->switchNotifition->isOn());
    EXPECT_TRUE(alerts->switchMessage->isOn());
    tap(*alerts->switchMessage);
    back();
    EXPECT_TRUE(stored(NewMessageBoard::kMessageKey));
    EXPECT_TRUE(openRow<NewMessageBoard>("新消息提醒").switchMessage->isOn());
}

TEST_F(SettingScreensTest, FeedbackIsSentUntrimmedUnlessBlank)
{
    struct Case {
        const char* text;
        const char* tip;   // empty: sent
    } cases[] = {
        {" \t", "请您输入意见反馈"},
        {"\u3000 ", "请您输入意见反馈"},
        {"\n", ""},
        {"  ok", ""},
    };
    start();
    openSettings();
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto& feedback = openRow<FeedbackBoard>("意见反馈");
        EXPECT_TRUE(feedback.myTextView->isFirstResponder()) << "the keyboard at once";
        EXPECT_FALSE(feedback.isHide());
        // As pasted: the return key alone is the input's own signal and types nothing.
        feedback.myTextView->setText(c.text);
        sim().http().clearScripts();
        // A STATUS 1 reply is a refusal, so the feedback screen stays and the loop can check it
        // before going back.
        sim().http().script(kFeedback, schoolsim::SimScript::replyWith(schoolsim::SimReply::json(R"({"STATUS":1})")));
        done();
        if (*c.tip) {
            EXPECT_EQ(tipText(), c.tip);
            pumpFor();
        } else {
            ++sent;
            ASSERT_TRUE(waitForRequestsTo(kFeedback, sent));
            const schoolsim::SimRequest request = requestsTo(kFeedback).back();
            // The content is compared untrimmed, with the fields in the order content, id.
            std::vector<std::pair<std::string, std::string>> fields{{"content", c.text}, {"id", kUserId}};
            EXPECT_EQ(request.fields, fields);
            EXPECT_EQ(request.header("sessionId"), kSessionId);
            // The path is joined to the server address after a double slash.
            EXPECT_TRUE(request.target.ends_with("//app/user/add_feed_back.action")) << request.target;
        }
        EXPECT_EQ(requestsTo(kFeedback).size(), sent);
        EXPECT_EQ(visibleScreen(), &feedback) << "a refusal keeps the screen";
        // Back to the settings so the next case opens a new feedback screen.
        back();
        advance(1);
    }
}

// Shift+Return types a line break; the return key alone still types nothing.
TEST_F(SettingScreensTest, FeedbackTakesATypedLineBreak)
{
    start();
    openSettings();
    auto& feedback = openRow<FeedbackBoard>("意见反馈");
    platform::UserInput::type("第一行");
    // The return key alone adds nothing; the Shift+Return below adds the line break.
    platform::UserInput::pressReturn();
    EXPECT_TRUE(platform::UserInput::typeLineBreak());
    platform::UserInput::type("第二行");
    EXPECT_EQ(feedback.myTextView->text(), "第一行\n第二行");
    sim().http().script(kFeedback, schoolsim::SimScript::replyWith(schoolsim::SimReply::json(R"({"STATUS":1})")));
    done();
    ASSERT_TRUE(waitForRequestsTo(kFeedback, 1));
    std::vector<std::pair<std::string, std::string>> fields{{"content", "第一行\n第二行"}, {"id", kUserId}};
    EXPECT_EQ(requestsTo(kFeedback).back().fields, fields);
}

TEST_F(SettingScreensTest, FeedbackReplies)
{
    struct Case {
        const char* name;
        std::function<void()> script;
        bool popped;
        const char* tip;
        bool alert;
        // A dropped connection may be tried once more by the HTTP layer itself.
        bool dropped = false;
    } cases[] = {
        {"accepted", [this] { reply(kFeedback, Value::dict({{"STATUS", 0}})); }, true, "提交成功,感谢您的支持", false},
        {"refused", [this] { reply(kFeedback, Value::dict({{"STATUS", 1}, {"ERRMSG", "失败"}})); }, false, "", false},
        {"passed over", [this] { reply(kFeedback, Value::dict({{"STATUS", 110}})); }, false, "", false},
        {"transport failure", [this] { dropConnection(kFeedback); }, false, "", true, true},
        {"not JSON",
         [this] { sim().http().script(kFeedback, schoolsim::SimScript::replyWith(schoolsim::SimReply::text("<html/>"))); },
         false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        openSettings();
        auto& feedback = openRow<FeedbackBoard>("意见反馈");
        ASSERT_TRUE(UserInput::type("好用"));
        c.script();
        done();
        // A second touch while the first is on its way sends nothing.
        done();
        ASSERT_TRUE(waitForRequestsTo(kFeedback, 1));
        // Waits until every reply has been handled and, in the alert cases, until the alert is up.
        ASSERT_TRUE(pumpUntil([&] { return repliesHandled() && (!c.alert || shownAlert()); }));
        pumpFor();
        // A dropped connection may have been tried again, so its request count is not fixed.
        if (!c.dropped) {
            EXPECT_EQ(requestsTo(kFeedback).size(), 1u);
        }
        EXPECT_EQ(tipText(), c.tip);
        EXPECT_EQ(shownAlert() != nullptr, c.alert);
        if (c.alert) {
            EXPECT_EQ(alertMessage(), "网络不给力，请检查网络");
        }
        advance(BoardStack::kPushDuration);
        EXPECT_EQ(visibleScreen()->className(), c.popped ? "SettingBoard" : "FeedbackBoard");
        if (!c.popped) {
            // Any case that keeps the screen also keeps the text.
            EXPECT_EQ(feedback.myTextView->text(), "好用");
        }
        // Leftover scripts are cleared before the restart so they cannot answer the next case.
        sim().http().clearScripts();
        restart();
    }
}

TEST_F(SettingScreensTest, TappingTheFeedbackTextPutsTheKeyboardAwayAndBringsItBack)
{
    start();
    openSettings();
    auto& feedback = openRow<FeedbackBoard>("意见反馈");
    EXPECT_EQ(feedback.title(), "意见反馈");
    EXPECT_EQ(feedback.myTextView->placeholder(), "您的宝贵意见是对我们最大的支持");
    EXPECT_EQ(feedback.myTextView->font(), Font::system(15));
    ASSERT_TRUE(Keyboard::isShown());
    // The first tap on the text takes the keyboard away and the second brings it back.
    tap(*feedback.myTextView);
    EXPECT_TRUE(feedback.isHide());
    EXPECT_FALSE(feedback.myTextView->isFirstResponder());
    EXPECT_FALSE(Keyboard::isShown());
    tap(*feedback.myTextView);
    EXPECT_FALSE(feedback.isHide());
    EXPECT_TRUE(feedback.myTextView->isFirstResponder());
    EXPECT_TRUE(Keyboard::isShown());
}

}  // namespace
