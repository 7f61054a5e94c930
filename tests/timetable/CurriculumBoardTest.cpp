/*
 * Checks CurriculumBoard, the page of one user's courses. It covers the header buttons for the
 * signed-in user, a friend and a stranger, the page's own navigation bar, and a course opening
 * into its lessons with heights and drawing. It also covers lessons that arrive late, the mine
 * mark, friend requests with and without verification, opening a chat, and failure statuses. Each
 * test calls start() and then opens the page through CurriculumHarness helpers. shownButtons folds
 * the four header buttons into one string, so a case states them all at once. A course's lessons
 * are asked for once and kept in the course's record under courseChar.
 */
#include "timetable/CurriculumTestSupport.h"

#include "core/AttributedLabel.h"
#include "messaging/ChatBoard.h"
#include "platform/ui/AlertView.h"
#include "platform/render/Snapshot.h"
#include "platform/gfx/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewQuery.h"

using namespace platform;
using namespace curriculum_test;

namespace {

class CurriculumBoardTest : public CurriculumHarness {
protected:
    // The header buttons shown, as one text: "M" message, "R" request, "A" accept, "J" reject.
    std::string shownButtons() const
    {
        // Letters in the fixed order M, R, A, J, so "" means no button and "MR" would mean message
        // and request.
        std::string shown;
        if (!page().btnMessage()->isHidden()) shown += "M";
        if (!page().btnRequest()->isHidden()) shown += "R";
        if (!page().btnAccept()->isHidden()) shown += "A";
        if (!page().btnReject()->isHidden()) shown += "J";
        return shown;
    }
    Value stranger(bool friendAuth) const
    {
        // User 8, not the signed-in 7. friendAuth "1" makes a friend request first ask for a
        // verification text.
        return Value::dict({{"id", "8"}, {"nickName", "李老师"}, {"picUrl", ""}, {"friendAuth", friendAuth ? "1" : "0"}});
    }
    void pressRequest()
    {
        tap(*page().btnRequest());
        // Pumps so that the request or alert started by the press is under way before the test
        // looks.
        pumpFor();
    }
};

TEST_F(CurriculumBoardTest, TheModeFollowsWhoIsShown)
{
    struct Case {
        const char* id;
        int given;
        const char* shown;
    };
    start();
    // The signed-in user's id 7 gives the own page with no buttons whatever mode is given. For
    // user 8, mode 1 shows only message and mode 3 only request.
    for (const Case& c : {Case{"7", 0, ""}, Case{"7", 1, ""}, Case{"7", 3, ""}, Case{"8", 1, "M"}, Case{"8", 3, "R"}}) {
        openPage(Value::dict({{"id", c.id}, {"nickName", "李老师"}}), c.given);
        EXPECT_EQ(shownButtons(), c.shown) << c.id << " given " << c.given;
        // For id 7 the page's type becomes kPageOwn whatever was given; for anyone else it keeps
        // the given mode.
        EXPECT_EQ(page().type(), std::string(c.id) == "7" ? kPageOwn : c.given);
        auto sent = requestsTo(kCoursesPath).back();
        // The courses request names the viewer (id 7) and the user shown (userId), and nothing
        // else.
        EXPECT_EQ(sent.fieldNames(), (std::vector<std::string>{"id", "userId"}));
        EXPECT_EQ(sent.field("id"), "7");
        EXPECT_EQ(sent.field("userId"), c.id);
        // Popped so each case builds a fresh page.
        mainStack().pop(false);
    }
}

TEST_F(CurriculumBoardTest, ThePageDrawsItsOwnBarAndTheTimetableShowsTheStacksAgain)
{
    start();
    openOwnPage();
    advance(BoardStack::kBarDuration);
    // After the bar's animation the stack's bar is hidden, since the page draws its own.
    EXPECT_TRUE(mainStack().isNaviBarHidden());
    // Its own back button, in its own bar.
    tap(Point{22, 42});
    advance(BoardStack::kPushDuration);
    EXPECT_EQ(mainStack().topViewController(), MainBoard::sharedInstance().get());
    // Back on the main board, the stack's bar shows again.
    EXPECT_FALSE(mainStack().isNaviBarHidden());
    pumpFor();
    // Asked once, at its building.
    EXPECT_EQ(requestsTo(kCoursesPath).size(), 1u);
}

TEST_F(CurriculumBoardTest, ACourseOpensIntoItsLessonsAndClosesAgain)
{
    start();
    openOwnPage(Value::array({course(31, "高等数学"), course(32, "大学英语")}));
    ASSERT_NE(row(0), nullptr);
    EXPECT_EQ(row(0)->lbTitle()->text(), "高等数学");
    EXPECT_EQ(row(0)->lbTime()->text(), "2026.03.01~2026.07.10");
    EXPECT_EQ(row(0)->lbCount()->text(), "共16节");
    // A closed course row is 88 high.
    EXPECT_EQ(rowHeight(0), 88);

    // Open before its lessons come: 78 high.
    schoolsim::SimScript held = schoolsim::SimScript::replyWith(schoolsim::SimReply::json(
        R"({"STATUS":0,"result":[{"id":1,"courseId":31,"teachTime":"2026-03-09","weekDay":"周一","orderNumChar":"3"},)"
        R"({"id":2,"courseId":31,"teachTime":"2026-03-16","weekDay":"周一","orderNumChar":"4"},)"
        R"({"id":3,"courseId":31,"teachTime":"2026-03-23","weekDay":"周一","orderNumChar":"5"}]})"));
    // Held so the row can be measured between its tap and its lessons.
    sim().http().script(kCourseLessonsPath, held.stallFirst());
    tapRow(0);
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 1; }));
    // 78 while the lessons are on their way, 10 less than a closed row.
    EXPECT_EQ(rowHeight(0), 78);
    auto sent = requestsTo(kCourseLessonsPath).back();
    // Only id and courseId, the courseId being the tapped course's 31.
    EXPECT_EQ(sent.fieldNames(), (std::vector<std::string>{"id", "courseId"}));
    EXPECT_EQ(sent.field("courseId"), "31");
    sim().http().releaseStalls();
    // The lessons land in the course's own record under courseChar.
    ASSERT_TRUE(pumpUntil([&] { return page().arrayCurriculum().at(0).has("courseChar"); }));
    Window::layoutAll();

    // An open course grows by 50 per lesson from 78: 78 + 3 × 50 = 228.
    EXPECT_EQ(rowHeight(0), 228);
    EXPECT_EQ(row(0)->imgBg()->frame(), (Rect{19, 10, 293, 219}));
    // The lesson list is found by its tag inside the cell, laid over the card.
    View* list = row(0)->contentView()->viewWithTag(CurriculumCell::kLessonListTag);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->frame(), (Rect{33, 79, 269, 219}));
    size_t separators = 0;
    for (const auto& v : list->subviews())
        if (v->frame().height == 0.5) ++separators;
    // Three lessons give two separators 0.5 high, one between each pair and none after the last.
    EXPECT_EQ(separators, 2u);
    auto* band = dynamic_cast<AttributedLabel*>(ViewQuery::findText(*list, "03-09 周一 第3节"));
    ASSERT_NE(band, nullptr);
    // In the band's first 10 characters, positions 6 and 7 take the colour (0, 175, 247) and the
    // rest (40, 40, 40), all in the 14-point system font.
    for (size_t i = 0; i < 10; ++i) {
        bool weekday = i == 6 || i == 7;
        EXPECT_EQ(band->attString()->attributesAt(i).color, weekday ? Color::rgb(0, 175, 247) : Color::rgb(40, 40, 40))
            << i;
        EXPECT_EQ(band->attString()->attributesAt(i).font, Font::system(14)) << i;
    }

    // Tapping the open course closes it; reopening sends nothing.
    tapRow(0);
    // Closing returns to the closed height and takes the list out of the cell.
    EXPECT_EQ(rowHeight(0), 88);
    EXPECT_EQ(row(0)->contentView()->viewWithTag(CurriculumCell::kLessonListTag), nullptr);
    tapRow(0);
    // Reopening shows the kept lessons at once, and no second lessons request is sent.
    EXPECT_EQ(rowHeight(0), 228);
    pumpFor();
    EXPECT_EQ(requestsTo(kCourseLessonsPath).size(), 1u);
}

// In the window's picture an open course's lesson lines lie on the card: the card, the green
// line over the list and the grey separators between lessons show around and through them.
TEST_F(CurriculumBoardTest, LessonLinesLieOnTheCardWithItsLinesShowingThrough)
{
    start();
    openOwnPage(Value::array({course(31, "高等数学")}));
    openCourse(0, Value::array({courseLesson(1, 31), courseLesson(2, 31, "2026-03-16", "周一", "4")}));
    View* list = row(0)->contentView()->viewWithTag(CurriculumCell::kLessonListTag);
    ASSERT_NE(list, nullptr);
    // Pixels of the whole screen, so views above and below the list all count.
    Snapshot picture = Snapshot::ofScreen();
    // In the list's own points: lesson lines at (4, 50 i, 200, 50); the card bare of any view at
    // x 221 (past the line's 204, the "视频" caption's 219), under the buttons (y 5 to 30).
    auto at = [&](double x, double y) { return picture.pixelAt(list->convertToScreen({x, y})); };
    // A point on the card clear of any view gives the card's colour, which must not be black.
    const Color card = at(221, 40);
    EXPECT_NE(card, Color::black());
    EXPECT_EQ(at(221, 90), card);
    for (double y : {40.0, 45.0, 90.0, 95.0})
        for (double x : {8.0, 150.0, 200.0}) EXPECT_EQ(at(x, y), card) << x << "," << y;
    // The list's top edge: the green line over it.
    for (double x : {10.0, 100.0, 200.0}) EXPECT_EQ(at(x, 0.5), Color::rgb(59, 164, 40)) << x;
    // At y 50, between the first and second lessons: the grey separator.
    for (double x : {50.0, 100.0, 200.0}) EXPECT_EQ(at(x, 50), Color::rgb(219, 219, 219)) << x;
}

TEST_F(CurriculumBoardTest, ALateLessonListLandsInItsOwnCourse)
{
    start();
    openOwnPage(Value::array({course(31, "高等数学"), course(32, "大学英语")}));
    sim().http().script(kCourseLessonsPath,
                        schoolsim::SimScript::replyWith(schoolsim::SimReply::json(
                                                            R"({"STATUS":0,"result":[{"id":1,"courseId":31}]})"))
                            .stallFirst());
    tapRow(0);
    // Course 31's lessons stay held while course 32 opens and gets its own two.
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 1; }));
    openCourse(1, Value::array({courseLesson(5, 32), courseLesson(6, 32)}));
    sim().http().releaseStalls();
    ASSERT_TRUE(waitForRequestsTo(kCourseLessonsPath, 2));
    ASSERT_TRUE(pumpUntil([&] { return page().arrayCurriculum().at(0).has("courseChar"); }));
    // After release, course 31 holds its one lesson and course 32 keeps its two, so a reply goes
    // to the course it was asked for and not to the one opened last.
    EXPECT_EQ(page().arrayCurriculum().at(0)["courseChar"].count(), 1u);
    EXPECT_EQ(page().arrayCurriculum().at(1)["courseChar"].count(), 2u);
    // 78 + 2 × 50 = 178 for course 32's two lessons.
    EXPECT_EQ(rowHeight(1), 178);
}

TEST_F(CurriculumBoardTest, TheMineMarkIsTheStudents)
{
    struct Case {
        bool teacher;
        bool mine;
        bool shown;
    };
    // Shown only on a student's own course; a teacher never sees it, whether the course is theirs
    // or not.
    for (const Case& c : {Case{true, true, false}, Case{true, false, false}, Case{false, true, true},
                          Case{false, false, false}}) {
        LoginStore::setTeacher(c.teacher);
        // Built without a page, so only the cell's own rule is tested.
        auto cell = make<CurriculumCell>(CellStyle::Default, "cell");
        cell->initSelf();
        cell->setDictCurriculum(course(1, "x", c.mine));
        cell->load();
        EXPECT_EQ(!cell->imgMine()->isHidden(), c.shown) << c.teacher << c.mine;
    }
}

TEST_F(CurriculumBoardTest, AFriendRequestWithoutVerificationIsSentAtOnce)
{
    start();
    openPage(stranger(false), kPageStranger);
    // Held so the second press comes while the first request is still running.
    sim().http().script(kFriendPath, schoolsim::SimScript::replyWith(schoolsim::SimReply::json(R"({"STATUS":0})")).stallFirst());
    pressRequest();
    // A second press while the first is under way sends nothing.
    pressRequest();
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 1; }));
    sim().http().releaseStalls();
    ASSERT_TRUE(waitForRequestsTo(kFriendPath, 1));
    auto sent = requestsTo(kFriendPath);
    ASSERT_EQ(sent.size(), 1u);
    // With no verification asked, the request carries id, acceptFriendsId (user 8) and a remark of
    // "lll".
    EXPECT_EQ(sent[0].fieldNames(), (std::vector<std::string>{"id", "acceptFriendsId", "remark"}));
    EXPECT_EQ(sent[0].field("acceptFriendsId"), "8");
    EXPECT_EQ(sent[0].field("remark"), "lll");
    ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(alertMessage(), "添加好友成功");
    // Now a friend, so only the message button shows.
    EXPECT_EQ(shownButtons(), "M");
}

TEST_F(CurriculumBoardTest, AVerificationTextIsAskedFor)
{
    struct Case {
        const char* text;
        const char* button;
        const char* tip;       // nothing sent when set
        bool sent;
    };
    start();
    openPage(stranger(true), kPageStranger);
    size_t sentSoFar = 0;
    // Blank text confirmed gives a tip and sends nothing. Any text cancelled sends nothing. " a b
    // " confirmed is sent.
    for (const Case& c : {Case{"  \t", "确定", "请输入身份信息", false}, Case{" a b ", "取消", "", false},
                          Case{" a b ", "确定", "", true}}) {
        pressRequest();
        ASSERT_NE(shownAlert(), nullptr);
        EXPECT_EQ(alertTitle(), "验证申请");
        EXPECT_EQ(alertMessage(), "您需要发送验证申请,并在对方通过后才能成为朋友。");
        EXPECT_EQ(alertButtons(), (std::vector<std::string>{"取消", "确定"}));
        ASSERT_NE(shownAlert()->textField(), nullptr);
        EXPECT_EQ(shownAlert()->textField()->placeholder(), "50字内");
        shownAlert()->textField()->setText(c.text);
        // Scripted each round and cleared at the round's end when nothing used it.
        reply(kFriendPath, ok());
        pressAlertButton(c.button);
        EXPECT_EQ(shownAlert(), nullptr);
        if (c.sent) {
            ASSERT_TRUE(waitForRequestsTo(kFriendPath, ++sentSoFar));
            // The remark goes exactly as typed, spaces kept; only a text that is all whitespace is
            // refused.
            EXPECT_EQ(requestsTo(kFriendPath).back().field("remark"), c.text);
            ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
            EXPECT_EQ(alertMessage(), "发送成功，等待对方验证");
            pressAlertButton("确定");
            // Friends only once the other side accepts.
            EXPECT_EQ(shownButtons(), "R");
        } else {
            // For the cancel case the expected tip is the empty text.
            EXPECT_EQ(tipText(), c.tip);
            advance(3);   // the tip goes
            pumpFor();
            // A refused or cancelled text adds no request.
            EXPECT_EQ(requestsTo(kFriendPath).size(), sentSoFar);
        }
        sim().http().clearScripts();
    }
}

TEST_F(CurriculumBoardTest, AFriendReplyThatIsNoObjectFailsLikeAnyOther)
{
    start();
    openPage(stranger(false), kPageStranger);
    // A 200 answer whose body is HTML, not a JSON object.
    sim().http().script(kFriendPath, schoolsim::SimScript::replyWith(
                                         schoolsim::SimReply::text("<html>502</html>", "text/html", 200)));
    pressRequest();
    ASSERT_TRUE(waitForRequestsTo(kFriendPath, 1));
    ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
    // Treated as a network failure, so the request button stays.
    EXPECT_EQ(alertMessage(), "网络不给力，请检查网络");
    EXPECT_EQ(shownButtons(), "R");
}

TEST_F(CurriculumBoardTest, MessageOpensTheChatWithTheUser)
{
    start();
    openPage(stranger(false), kPageFriend);
    tap(*page().btnMessage());
    advance(BoardStack::kPushDuration);
    auto* chat = dynamic_cast<ChatBoard*>(mainStack().topViewController());
    ASSERT_NE(chat, nullptr);
    // The chat gets the same user object as the page, and its title is the nickname.
    EXPECT_TRUE(chat->dictFriend().sameObject(page().dictUser()));
    EXPECT_EQ(chat->title(), "李老师");
}

TEST_F(CurriculumBoardTest, FailureStatusesShowTheServersMessageAndNoDataNothing)
{
    start();
    // A status 2 reply with a message shows no tip and no rows.
    reply(kCoursesPath, Value::dict({{"STATUS", 2}, {"ERRMSG", "暂无"}}));
    openOwnPage();
    pumpFor();
    EXPECT_EQ(tipText(), "");
    EXPECT_EQ(table().numberOfRows(0), 0);
    mainStack().pop(false);
    openOwnPage(Value::array({course(31, "高等数学")}));
    // A status 1 reply to the lessons request shows its ERRMSG as the tip.
    reply(kCourseLessonsPath, Value::dict({{"STATUS", 1}, {"ERRMSG", "课程已删除"}}));
    tapRow(0);
    ASSERT_TRUE(waitForRequestsTo(kCourseLessonsPath, 1));
    EXPECT_EQ(tipText(), "课程已删除");
    // After a failed lessons load the row stays at the waiting height of 78.
    EXPECT_EQ(rowHeight(0), 78);
}

}  // namespace
