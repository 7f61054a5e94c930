/*
 * Checks the privacy screen, whose three switches mirror flags in the stored own-user record. Its
 * Done button sends them to the privacy path, stores them on success and closes the screen. The
 * fixture opens a Counted board, so touchDone can wait until the board's handled count rises by
 * one before the test checks anything. The tests vary the stored record, the reply and its timing,
 * and compare the request, toast, alert and stored flags, which are kept as "1" or "0" strings.
 * With the harness's own record the flags are friend "1", search "0" and note "1".
 */
#include "login/AccountScreenHarness.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "SimRequest.h"
#include "core/LoginStore.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/SignalSwitch.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/View.h"
#include "views/login/PrivacySettingBoard.h"

using namespace platform;

namespace {

constexpr const char* kPrivacyPath = "app/user/upd_user_auth.action";

class PrivacySettingTest : public AccountScreenHarness {
protected:
    // Kept in the fixture so tests can reach the switches and the handled count.
    void openScreen() { board = open<Counted<PrivacySettingBoard>>(); }
    void flip(SignalSwitch& toggle) { tap(toggle); }
    // Reads the count before the tap, so each call waits for exactly one more handled answer,
    // whatever came before.
    void touchDone()
    {
        int before = board->handled;
        tapRightBarButton();
        ASSERT_TRUE(pumpUntil([&] { return board->handled == before + 1; }));
    }
    std::vector<bool> switches() const
    {
        return {board->switchFriend->isOn(), board->switchSearch->isOn(), board->switchNote->isOn()};
    }
    // Compares against string Values, so a flag stored as the number 1 would not match "1".
    void expectStoredFlags(const char* friendAuth, const char* searchAuth, const char* noteAuth)
    {
        Value record = storedRecord();
        EXPECT_EQ(record["friendAuth"], Value(friendAuth));
        EXPECT_EQ(record["searchAuth"], Value(searchAuth));
        EXPECT_EQ(record["noteAuth"], Value(noteAuth));
    }

    std::shared_ptr<Counted<PrivacySettingBoard>> board;
};

TEST_F(PrivacySettingTest, TheSwitchesFollowTheStoredFlagsWhateverTheirForm)
{
    Value record = storedRecord();
    // The flags come in three forms: the number 1 turns the switch on, the string "0" turns it
    // off, and a missing flag leaves it off.
    record.set("friendAuth", Value(1));
    record.set("searchAuth", Value("0"));
    record.remove("noteAuth");
    LoginStore::replaceOwnRecord(record);
    openScreen();
    EXPECT_EQ(visibleScreen()->title(), "隐私");
    for (const char* text : {"加我为朋友时需要验证", "可通过手机号搜索到我", "笔记是否公开"})
        EXPECT_NE(viewWithText(text), nullptr) << text;
    EXPECT_EQ(switches(), (std::vector<bool>{true, false, false}));
    // The note row sits at y 170 in a 300-wide row, and the switch's right edge at 290 leaves a
    // 10-point inset.
    EXPECT_EQ(board->switchNote->superview()->frame(), (Rect{10, 170, 300, 60}));
    EXPECT_EQ(board->switchNote->frame().x + board->switchNote->frame().width, 290);
}

TEST_F(PrivacySettingTest, DoneSendsTheSwitchesStoresThemAndCloses)
{
    openScreen();
    Value before = storedRecord();
    // Friend goes from on to off and search from off to on; the request below therefore carries
    // "0", "1" and the unchanged note "1".
    flip(*board->switchFriend);
    flip(*board->switchSearch);
    touchDone();

    auto request = lastRequestTo(kPrivacyPath);
    EXPECT_EQ(fieldNames(request), (std::vector<std::string>{"friendAuth", "searchAuth", "noteAuth", "id"}));
    EXPECT_EQ(request.field("friendAuth"), "0");
    EXPECT_EQ(request.field("searchAuth"), "1");
    EXPECT_EQ(request.field("noteAuth"), "1");
    EXPECT_EQ(request.field("id"), kUserId);
    EXPECT_EQ(request.header("sessionId"), kSessionId);

    EXPECT_EQ(tipText(), "操作成功");
    EXPECT_EQ(ToastCenter::shared().kind(), ToastCenter::Kind::Success);
    expectStoredFlags("0", "1", "1");
    Value after = storedRecord();
    // Puts the two changed flags back to their old values; the record must then equal the old one,
    // so Done touches no other field.
    for (const char* key : {"friendAuth", "searchAuth"}) after.set(key, before[key]);
    EXPECT_EQ(after, before) << "every other field stays";
    // The screen closes only after the push animation's duration.
    advance(BoardStack::kPushDuration);
    EXPECT_EQ(visibleScreen(), firstScreen());
}

TEST_F(PrivacySettingTest, AMissingNoteFlagIsSentAndStoredAsOff)
{
    Value record = storedRecord();
    record.remove("noteAuth");
    LoginStore::replaceOwnRecord(record);
    openScreen();
    touchDone();
    // A missing note flag is sent and stored as "0", not left out.
    EXPECT_EQ(lastRequestTo(kPrivacyPath).field("noteAuth"), "0");
    expectStoredFlags("1", "0", "0");
}

TEST_F(PrivacySettingTest, BackDropsTheChangedSwitches)
{
    openScreen();
    flip(*board->switchNote);
    // Back closes without sending, and the stored flags keep the defaults although the note switch
    // was flipped.
    tapBack();
    EXPECT_EQ(visibleScreen(), firstScreen());
    pumpFor();
    EXPECT_TRUE(requestsTo(kPrivacyPath).empty());
    expectStoredFlags("1", "0", "1");
}

TEST_F(PrivacySettingTest, ASwitchMovedWhileTheReplyIsOnItsWayIsNotStored)
{
    openScreen();
    // The reply is held, so the switch moves after the request went out but before its answer.
    stallReply(kPrivacyPath, Value::dict({{"STATUS", 0}}));
    tapRightBarButton();
    ASSERT_TRUE(waitForRequestsTo(kPrivacyPath, 1));
    flip(*board->switchFriend);
    releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return board->handled == 1; }));
    // The stored flags are those sent with the request, not the switch's state when the answer
    // came.
    expectStoredFlags("1", "0", "1");
}

TEST_F(PrivacySettingTest, RefusalsAndRepliesThatAreNoObjectKeepTheStoredFlagsAndTheScreen)
{
    struct Case {
        const char* body;
        const char* tip;
        bool networkAlert;
    };
    openScreen();
    flip(*board->switchSearch);
    // Refusals with a message show it; 110 in either form shows nothing. A plain-text "ok", which
    // is not a JSON object, is treated like a network failure and alerts. In every case the flags,
    // the screen and the switch the user moved stay as they were.
    for (const Case& c : {Case{R"({"STATUS":1,"ERRMSG":"设置失败"})", "设置失败", false},
                          Case{R"({"STATUS":2,"ERRMSG":"无此用户"})", "无此用户", false},
                          Case{R"({"STATUS":110})", "", false},
                          Case{R"({"STATUS":1,"ERRCODE":110,"ERRMSG":"会话过期"})", "", false},
                          Case{"ok", "", true}}) {
        SCOPED_TRACE(c.body);
        sim().http().script(kPrivacyPath, schoolsim::SimScript::replyWith(schoolsim::SimReply::text(c.body, "text/plain")));
        touchDone();
        EXPECT_EQ(tipText(), c.tip);
        EXPECT_EQ(shownAlert() != nullptr, c.networkAlert);
        if (c.networkAlert) {
            EXPECT_EQ(alertMessage(), "网络不给力，请检查网络");
            pressAlertButton("确定");
        }
        expectStoredFlags("1", "0", "1");
        EXPECT_EQ(visibleScreen(), board.get());
        EXPECT_TRUE(board->switchSearch->isOn()) << "the switches keep the user's choice";
        // Lets the tip close so the next case's tipText starts empty.
        letTipClose();
    }
}

TEST_F(PrivacySettingTest, ALostConnectionAlerts)
{
    openScreen();
    // A dropped connection alerts and stores nothing.
    dropConnection(kPrivacyPath);
    touchDone();
    EXPECT_EQ(alertMessage(), "网络不给力，请检查网络");
    expectStoredFlags("1", "0", "1");
}

}  // namespace
