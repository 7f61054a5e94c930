/*
 * Tests the verification screen against the simulated school server: the community box and the
 * snsStatus it sends, the school chooser and its initials index, the subject sheet, the guards on
 * academy and subject before a school is picked, how verification replies are shown, and keyboard
 * movement between fields. The base harness supplies startOnVerify, pickSchool and the other
 * steps; verifyNow taps the verify button and returns the request it sent, so a test can read
 * exactly which fields went out. Order matters: academies and subjects load only after a school is
 * picked, and changing the school clears both choices.
 */
#include "login/LoginScreensTest.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"

#include "core/LoginStore.h"
#include "core/ReplyHandler.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// Adds two helpers to the base harness: one sends a verification now, the other reads the
// community box's picture.
class VerifyBoardTest : public LoginScreensTest {
protected:
    // The verification that goes out when the button is tapped now. Unless the test scripted
    // the answer, it is one that opens nothing, so the screen stays in front.
    schoolsim::SimRequest verifyNow(VerifyBoard& verify, bool scripted = false)
    {
        // A STATUS 2 reply is handled silently (see the failure test), so the screen stays in
        // front for the next check; a test passing scripted has already set its own reply.
        if (!scripted) reply(kVerify, Value::dict({{"STATUS", 2}}));
        // Counting first makes the wait look for this tap's request, not an earlier one.
        size_t before = requestsTo(kVerify).size();
        tapVerifyButton(verify);
        if (!waitForRequestsTo(kVerify, before + 1)) {
            ADD_FAILURE() << "no verification went out";
            // After the failure a default-constructed request is returned, so field checks on it
            // fail.
            return {};
        }
        // The count passed before, so the last request is the one this tap sent.
        return requestsTo(kVerify).back();
    }

    std::string communityImage(VerifyBoard& verify) const
    {
        // A button with no picture yields an empty name instead of a null dereference.
        auto image = verify.btnSnsIn()->image();
        return image ? image->name() : std::string();
    }
};

// A ticked box ("check2") sends snsStatus "1", an empty one ("frame") sends "0", and each tap
// flips it.
TEST_F(VerifyBoardTest, TheCommunityBoxStartsTickedAndDecidesSnsStatus)
{
    VerifyBoard* verify = startOnVerify();
    ASSERT_NE(verify, nullptr);
    pickSchool(*verify, kSchoolA);
    EXPECT_EQ(communityImage(*verify), "check2");
    EXPECT_EQ(verifyNow(*verify).field("snsStatus"), "1");

    tap(*verify->btnSnsIn());
    EXPECT_EQ(communityImage(*verify), "frame");
    EXPECT_EQ(verifyNow(*verify).field("snsStatus"), "0");

    tap(*verify->btnSnsIn());
    EXPECT_EQ(communityImage(*verify), "check2");
}

// Neither a left button nor a visible back button, so the user cannot leave the screen backwards.
TEST_F(VerifyBoardTest, ThereIsNoWayBack)
{
    VerifyBoard* verify = startOnVerify();
    ASSERT_NE(verify, nullptr);
    NaviBar* bar = verify->naviBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->leftButton(), nullptr);
    EXPECT_TRUE(bar->backButton() == nullptr || !bar->backButton()->isShownOnScreen());
}

TEST_F(VerifyBoardTest, WithoutTheListTheSchoolFieldAsksAgainAndOpensAnEmptyChooserWithAHint)
{
    // The school list answers 500 at start-up, which brings the network alert.
    replyStatus(kSchoolList, 500);
    startApp();
    ASSERT_TRUE(waitForRequestsTo(kSchoolList, 1));
    ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(alertMessage(), ReplyHandler::kNetworkAlert);
    pressAlertButton("确定");
    auto* verify = dynamic_cast<VerifyBoard*>(visibleScreen());
    ASSERT_NE(verify, nullptr);

    // Without a list, tapping the school field shows a hint, opens an empty chooser and asks for
    // the list again, hence the second request; the field does not keep focus, so no keyboard
    // opens.
    tap(*verify->field(VerifyBoard::kFieldSchool));
    EXPECT_EQ(alertTitle(), "温馨提示");
    EXPECT_EQ(alertMessage(), "选学校时需要开启一下手机网络\n完成后即可用教室wifi");
    EXPECT_EQ(alertButtons(), std::vector<std::string>{"确定"});
    ASSERT_NE(chooser(), nullptr);
    EXPECT_EQ(chooser()->title(), "选择学校");
    EXPECT_TRUE(chooser()->schoolArray().empty());
    EXPECT_TRUE(waitForRequestsTo(kSchoolList, 2));
    EXPECT_FALSE(verify->field(VerifyBoard::kFieldSchool)->isFirstResponder());
}

TEST_F(VerifyBoardTest, AcademyOrSubjectBeforeASchoolAsksForTheSchoolFirst)
{
    VerifyBoard* verify = startOnVerify();
    ASSERT_NE(verify, nullptr);
    // Both fields depend on a school: each tap alerts, opens no chooser and leaves the subject
    // sheet hidden.
    for (int index : {VerifyBoard::kFieldAcademy, VerifyBoard::kFieldSubject}) {
        SCOPED_TRACE(index);
        tap(*verify->field(index));
        EXPECT_EQ(alertMessage(), "请先选择学校");
        EXPECT_EQ(chooser(), nullptr);
        EXPECT_TRUE(verify->customPicker()->isHidden());
        pressAlertButton("确定");
    }
}

TEST_F(VerifyBoardTest, TheChooserListsTheSchoolsWithTheirInitials)
{
    VerifyBoard* verify = startOnVerify();
    ASSERT_NE(verify, nullptr);
    tap(*verify->field(VerifyBoard::kFieldSchool));
    ASSERT_NE(chooser(), nullptr);
    EXPECT_EQ(chooser()->title(), "选择学校");
    std::vector<std::string> keys, ids;
    for (const auto& entry : chooser()->schoolArray()) {
        keys.push_back(entry.pinYin());
        ids.push_back(entry.idStr());
    }
    // The entries come in id order; the second one's key is its pinyin initials.
    EXPECT_EQ(ids, (std::vector<std::string>{"1001", "1002", "1003"}));
    EXPECT_EQ(keys[1], "BJDX");
    // The index lists the distinct first letters of the keys, sorted.
    EXPECT_EQ(chooser()->sectionIndexTitlesArr(), (std::vector<std::string>{"B", "D", "S"}));
    // Each of the two leading characters outside the Chinese script becomes "#", then the initials
    // of the rest follow: "A1北京" gives "##BJ".
    EXPECT_EQ(QelSchoolChooseViewController::initialsKey("A1北京"), "##BJ");
}

TEST_F(VerifyBoardTest, TheSubjectSheetShowsTheFirstSubjectAndCancelChoosesNone)
{
    VerifyBoard* verify = startOnVerify();
    ASSERT_NE(verify, nullptr);
    pickSchool(*verify, kSchoolA);
    View* sheet = verify->customPicker();
    EXPECT_TRUE(sheet->isHidden());

    // The sheet rises flush with the bottom of the view and fills the field with the first subject
    // only once its slide has ended.
    tap(*verify->field(VerifyBoard::kFieldSubject));
    EXPECT_FALSE(sheet->isHidden());
    EXPECT_DOUBLE_EQ(sheet->frame().maxY(), verify->view()->height());
    EXPECT_EQ(verify->field(VerifyBoard::kFieldSubject)->text(), "");
    advance(VerifyBoard::kSlideDuration);
    EXPECT_EQ(verify->field(VerifyBoard::kFieldSubject)->text(), "语文");

    // Cancel undoes the first subject shown, so no subject code is sent.
    tapText("取消");
    advance(VerifyBoard::kSlideDuration);
    EXPECT_TRUE(sheet->isHidden());
    EXPECT_FALSE(verifyNow(*verify).hasField("priSubjectCode"));

    // A row taken on the wheel is chosen at once.
    tap(*verify->field(VerifyBoard::kFieldSubject));
    // A row tapped on the wheel is chosen at once; the later cancel only closes the sheet, so "02"
    // is still sent.
    tapText("数学");
    EXPECT_EQ(verify->field(VerifyBoard::kFieldSubject)->text(), "数学");
    tapText("取消");
    advance(VerifyBoard::kSlideDuration);
    EXPECT_EQ(verifyNow(*verify).field("priSubjectCode"), "02");
}

TEST_F(VerifyBoardTest, EscapeIsTheSubjectSheetsCancel)
{
    VerifyBoard* verify = startOnVerify();
    ASSERT_NE(verify, nullptr);
    pickSchool(*verify, kSchoolA);
    View* sheet = verify->customPicker();
    tap(*verify->field(VerifyBoard::kFieldSubject));
    advance(VerifyBoard::kSlideDuration);
    ASSERT_FALSE(sheet->isHidden());
    // Escape closes the open sheet just as its cancel does, so nothing is chosen.
    EXPECT_TRUE(UserInput::pressEscape());
    advance(VerifyBoard::kSlideDuration);
    EXPECT_TRUE(sheet->isHidden());
    // With the sheet gone, Escape has nothing to act on and returns false.
    EXPECT_FALSE(UserInput::pressEscape()) << "the screen itself has no way back";
    EXPECT_FALSE(verifyNow(*verify).hasField("priSubjectCode"));
}

// A school change must never leave the last school's academy or subject to be sent.
TEST_F(VerifyBoardTest, ASchoolChangeForgetsTheAcademyAndTheSubject)
{
    // The school is changed through both routes, the chooser and the sheet that lists schools.
    for (bool byPicker : {false, true}) {
        SCOPED_TRACE(byPicker ? "picker" : "chooser");
        // Each pass starts with no stored school.
        UserDefaults::standard().remove("school");
        VerifyBoard* verify = startOnVerify();
        ASSERT_NE(verify, nullptr);
        pickSchool(*verify, kSchoolA);
        pickAcademy(*verify, "11");
        confirmFirstSubject(*verify);
        ASSERT_EQ(verify->field(VerifyBoard::kFieldAcademy)->text(), "数学学院");

        if (byPicker) {
            // The sheet still up when the school field is tapped lists the schools.
            tap(*verify->field(VerifyBoard::kFieldSubject));
            tap(*verify->field(VerifyBoard::kFieldSchool));
            ASSERT_NE(chooser(), nullptr);
            chooser()->dismiss(false);
            tapText("北郊电校");
            // The new school's academies must have arrived before the sheet is cancelled.
            ASSERT_TRUE(pumpUntil([&] { return !verify->arrayAcademy().empty(); }));
            tapText("取消");
            advance(VerifyBoard::kSlideDuration);
        } else {
            pickSchool(*verify, kSchoolB);
        }
        EXPECT_EQ(verify->field(VerifyBoard::kFieldSchool)->text(), "北郊电校");
        EXPECT_EQ(LoginStore::school()["schoolId"].toText(), kSchoolB);
        EXPECT_EQ(verify->field(VerifyBoard::kFieldAcademy)->text(), "");
        EXPECT_EQ(verify->field(VerifyBoard::kFieldSubject)->text(), "");
        auto sent = verifyNow(*verify);
        // Only the four typed or fixed fields are sent: neither academy nor subject remains from
        // the first school.
        EXPECT_EQ(sent.fieldNames(), (std::vector<std::string>{"userType", "name", "phone", "snsStatus"}));
        // Ends this pass's app, so the next pass starts afresh.
        shutDown();
    }
}

// A server may send any name: one of 5,000,000 letters with no break opens, shows and lets
// the other school be picked. Opening makes no full reading of any name; one is made when read.
TEST_F(VerifyBoardTest, AHugeSchoolNameOpensTheChooserWithoutMakingReadings)
{
    // A name of 5,000,000 'A' characters with no break.
    const std::string hugeName(5'000'000, 'A');
    auto school = [this](const std::string& id, const std::string& name) {
        return Value::dict({{"schoolId", id},
                            {"schoolName", name},
                            {"schoolServiceURL", sim().baseUrl()},
                            {"veURL", sim().baseUrl()},
                            {"verificationType", "0"},
                            {"verificationUrl", ""}});
    };
    reply(kSchoolList, Value::dict({{"STATUS", 0}, {"result", Value::array({school("9001", hugeName), school(kSchoolA, "示范实验学校")})}}));
    VerifyBoard* verify = startOnVerify();
    ASSERT_NE(verify, nullptr);
    // readingsMade counts the readings made; no opening, drawing or picking below may add one.
    const uint64_t readings = ChineseString::readingsMade();

    tap(*verify->field(VerifyBoard::kFieldSchool));
    advance(ViewController::kPresentDuration);
    ASSERT_NE(chooser(), nullptr);
    // The huge name still files under "A" without a full reading of it.
    EXPECT_EQ(chooser()->sectionIndexTitlesArr(), (std::vector<std::string>{"A", "S"}));
    // Drawing the chooser with that name must also succeed.
    ASSERT_TRUE(snapshot(dataDir() + "/chooser.png"));
    EXPECT_EQ(ChineseString::readingsMade(), readings);

    tapText("示范实验学校");
    advance(ViewController::kPresentDuration);
    ASSERT_EQ(visibleScreen(), verify);
    EXPECT_EQ(verify->field(VerifyBoard::kFieldSchool)->text(), "示范实验学校");
    EXPECT_EQ(LoginStore::school()["schoolId"].toText(), kSchoolA);
    ASSERT_TRUE(snapshot(dataDir() + "/picked.png"));
    EXPECT_EQ(ChineseString::readingsMade(), readings);

    // Opened again, the normal school's reading is made when it is read, and only it.
    tap(*verify->field(VerifyBoard::kFieldSchool));
    ASSERT_NE(chooser(), nullptr);
    // Reading the second entry's full pinyin makes exactly one reading, and only for that entry.
    EXPECT_EQ(chooser()->schoolArray().at(1).pinyinAllLetter(), "shifanshiyanxuexiao");
    EXPECT_EQ(ChineseString::readingsMade(), readings + 1);
}

TEST_F(VerifyBoardTest, AFailedVerificationShowsTheServersTextUnlessItIs110)
{
    struct Case {
        const char* name;
        Value reply;
        std::string tip;
    };
    // STATUS 1 shows ERRMSG as the tip; STATUS 110, ERRCODE 110 and STATUS 2 stay silent; none
    // opens an alert or leaves the screen.
    const Case cases[] = {
        {"failure", Value::dict({{"STATUS", 1}, {"ERRMSG", "工号不存在"}}), "工号不存在"},
        {"status 110", Value::dict({{"STATUS", 110}, {"ERRMSG", "会话过期"}}), ""},
        {"code 110", Value::dict({{"STATUS", 1}, {"ERRCODE", 110}, {"ERRMSG", "会话过期"}}), ""},
        {"no data", Value::dict({{"STATUS", 2}, {"ERRMSG", "无数据"}}), ""},
    };
    VerifyBoard* verify = startOnVerify();
    ASSERT_NE(verify, nullptr);
    pickSchool(*verify, kSchoolA);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reply(kVerify, c.reply);
        // scripted keeps this case's reply instead of the silent default.
        verifyNow(*verify, true);
        // A tip is waited for however slow the machine; a silent case gets a moment in which a
        // tip would have come, and then until its reply was handled.
        if (c.tip.empty())
            pumpFor(300);
        else
            (void)pumpUntil([&] { return !tipText().empty(); }, std::chrono::milliseconds(60000));
        EXPECT_EQ(tipText(), c.tip);
        EXPECT_EQ(shownAlert(), nullptr);
        EXPECT_EQ(visibleScreen(), verify);
        // Moves the clock on so this case's tip is gone before the next case reads tipText().
        advance(2);
    }
    // Only a transport-level 500 brings the network alert, and the screen still stays.
    replyStatus(kVerify, 500);
    verifyNow(*verify, true);
    ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(alertMessage(), ReplyHandler::kNetworkAlert);
    EXPECT_EQ(alertButtons(), std::vector<std::string>{"确定"});
    EXPECT_EQ(visibleScreen(), verify);
}

TEST_F(VerifyBoardTest, AccountRequestsCarryNoIdNorSessionAfterALogOut)
{
    // What a log-out leaves: the last user's record, "hasLogin" false.
    signIn();
    // signIn leaves a stored record; clearing the flag leaves what a log-out leaves.
    LoginStore::setHasLogin(false);
    VerifyBoard* verify = startOnVerify();
    ASSERT_NE(verify, nullptr);
    pickSchool(*verify, kSchoolA);
    ASSERT_TRUE(waitForRequestsTo(kSubjects, 2));
    verifyNow(*verify);
    // Every request of these four paths, whenever sent, must go out without the previous user's id
    // or session.
    for (const char* path : {kSchoolList, kAcademies, kSubjects, kVerify}) {
        for (const auto& request : requestsTo(path)) {
            SCOPED_TRACE(path);
            EXPECT_FALSE(request.hasField("id"));
            EXPECT_FALSE(request.hasHeader("sessionId"));
        }
    }
}

TEST_F(VerifyBoardTest, ReturnMovesFromTheNameToTheStaffNumberAndABackgroundTapClosesTheKeyboard)
{
    VerifyBoard* verify = startOnVerify();
    ASSERT_NE(verify, nullptr);
    type(*verify->field(VerifyBoard::kFieldName), "张三");
    // Return on the name row moves focus to the staff number row.
    UserInput::pressReturn();
    EXPECT_TRUE(verify->field(VerifyBoard::kFieldStaffNumber)->isFirstResponder());
    Rect content = verify->view()->screenFrame();
    // A background point above the keyboard; the tap must take focus from both rows.
    tapAt(content.x + 10, content.y + 230);   // the background above the keyboard
    EXPECT_FALSE(verify->field(VerifyBoard::kFieldStaffNumber)->isFirstResponder());
    EXPECT_FALSE(verify->field(VerifyBoard::kFieldName)->isFirstResponder());
}

// Tab goes between the typed fields as Return does, round to the first, and passes over the
// fields that open a chooser; Shift+Tab goes back.
TEST_F(VerifyBoardTest, TabGoesBetweenTheTypedFieldsInTheOrderReturnFollows)
{
    VerifyBoard* verify = startOnVerify();
    ASSERT_NE(verify, nullptr);
    TextField* name = verify->field(VerifyBoard::kFieldName);
    TextField* staff = verify->field(VerifyBoard::kFieldStaffNumber);
    type(*name, "张三");
    // Tab cycles over the two typed rows only: staff, back to name, then staff again.
    for (TextField* next : {staff, name, staff}) {
        EXPECT_TRUE(UserInput::tab());
        EXPECT_TRUE(next->isFirstResponder());
    }
    // Shift+Tab goes the other way, from staff to name and round to staff.
    EXPECT_TRUE(UserInput::tab(true));
    EXPECT_TRUE(name->isFirstResponder());
    EXPECT_TRUE(UserInput::tab(true));
    EXPECT_TRUE(staff->isFirstResponder());
    pumpFor();
    // The fields that need a school would have raised an alert or a chooser if focus had reached
    // them; neither appears.
    EXPECT_EQ(alertTitle(), "") << "no field that needs a school first was tried";
    EXPECT_EQ(chooser(), nullptr);
}

}  // namespace
