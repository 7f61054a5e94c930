/*
 * Tests the lesson detail board: the requests it sends on opening and their fields, the lesson
 * header and the three counter labels with their coloured numbers, switching lessons by button,
 * wheel and Escape, the screens the counters open, how failed and unreadable replies show, and the
 * popups. Every test runs on ClassDetailBoardTest, which sets a fixed clock on top of
 * DetailHarness and adds helpers that wait for and read requests. Replies are scripted before the
 * board opens, because opening sends the requests; tests then tap or send signals, pump or wait
 * for a request count, and only then check.
 */
#include "timetable/ClassDetailTestSupport.h"

#include <algorithm>

#include "campus/CheckinBoard.h"
#include "core/DownloadPopupView.h"
#include "views/PlaybackController/RoPlaybackCourseViewController.h"
#include "campus/StudentListBoard.h"
#include "platform/base/NoticeCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/SignalButton.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/ViewQuery.h"
#include "platform/render/Snapshot.h"
#include "timetable/PublishMediaBoard.h"

using namespace platform;
using namespace detail_test;
using namespace timetable_test;

namespace {

class ClassDetailBoardTest : public DetailHarness {
protected:
    void SetUp() override
    {
        DetailHarness::SetUp();
        // Fixes the time of day so checks that depend on the clock start from the same moment;
        // RollCallTest sets its own.
        setClock("10:30");
    }
    // Waits until the n-th request to the path was answered and handled.
    void settle(const std::string& path, size_t n) { ASSERT_TRUE(waitForRequestsTo(path, n)) << path; }
    // at() throws when fewer than i + 1 requests went to the path, so callers settle first.
    std::string field(const std::string& path, size_t i, const std::string& name)
    {
        return requestsTo(path).at(i).field(name);
    }
    FixedZone zone_;
};

TEST_F(ClassDetailBoardTest, OpeningAsksTheListTheNotesTwiceAndTheCountersOnceWithTheirFields)
{
    // Scripted before open(), since the counters request goes out as the board opens.
    reply(kCountersPath, ok(Value::dict({{"playCount", 12}, {"downResCount", 5}, {"signCount", 38}})));
    open(lessonNo(3));

    std::vector<std::string> paths;
    // Keeps only the part from "app/course/" on, so anything before it drops out of the
    // comparison.
    for (const auto& p : requestPaths())
        if (auto at = p.find("app/course/"); at != std::string::npos) paths.push_back(p.substr(at));
    // Each request goes on a connection of its own, so they may arrive in any order.
    std::sort(paths.begin(), paths.end());
    // One request each to the lesson list and the counters, two to the notes.
    EXPECT_EQ(paths, (std::vector<std::string>{kLessonsPath, kCountersPath, kNotesPath, kNotesPath}));
    auto lessons = requestsTo(kLessonsPath).at(0);
    EXPECT_EQ(lessons.fieldNames(), (std::vector<std::string>{"id", "courseId"}));
    EXPECT_EQ(lessons.field("courseId"), "31");
    auto notes = requestsTo(kNotesPath).at(0);
    EXPECT_EQ(notes.fieldNames(),
              (std::vector<std::string>{"id", "courseId", "courseSchedId", "orderType", "pageOffset", "pageSize"}));
    EXPECT_EQ(notes.field("id"), kUserId);
    EXPECT_EQ(notes.field("courseSchedId"), "103");
    EXPECT_EQ(notes.field("orderType"), "hot");
    EXPECT_EQ(notes.field("pageOffset"), "0");
    EXPECT_EQ(notes.field("pageSize"), "100");
    EXPECT_EQ(field(kCountersPath, 0, "courseSchedId"), "103");

    EXPECT_EQ(board().lbSelected()->text(), "03-03周一第3节");
    // selIndex counts from zero: lesson 3 is index 2.
    EXPECT_EQ(board().selIndex(), 2);
    struct Counter {
        std::string text;
        size_t length;
        Color color;
    };
    // Each number starts at character 2, after the two leading characters, and runs `length`
    // characters: "38" covers characters 2 and 3.
    const Counter expected[] = {{"播放12次", 2, Color::rgb(246, 181, 60)},
                                {"下载5次", 1, Color::rgb(111, 186, 44)},
                                {"已到38人", 2, Color::rgb(91, 138, 195)}};
    for (int i = 0; i < 3; ++i) {
        const Label& label = *board().lab(i);
        EXPECT_EQ(label.text(), expected[i].text) << i;
        EXPECT_EQ(label.styleAt(2).color, expected[i].color) << i;
        EXPECT_EQ(label.styleAt(2 + expected[i].length - 1).color, expected[i].color) << i;
        // The colour must stop right after the number and must not reach the first character.
        EXPECT_NE(label.styleAt(2 + expected[i].length).color, expected[i].color) << i;
        EXPECT_NE(label.styleAt(0).color, expected[i].color) << i;
    }
}

TEST_F(ClassDetailBoardTest, LessonLabelHasNoBlanksAndAnUnreadableDayGivesAnEmptyDate)
{
    Value lesson = Value::dict({{"teachTime", "2015-03-09"}, {"weekDay", "周一"}, {"orderNumChar", "3"}});
    EXPECT_EQ(ClassDetailBoard::lessonLabel(lesson), "03-09周一第3节");
    // An unreadable teachTime drops only the date; weekday and lesson stay, with no blanks
    // between.
    lesson.set("teachTime", "x");
    EXPECT_EQ(ClassDetailBoard::lessonLabel(lesson), "周一第3节");
}

// On the screen the counters' numbers show in their own colours, their words in the label's grey.
TEST_F(ClassDetailBoardTest, TheCountersNumbersAreDrawnInTheirColours)
{
    reply(kCountersPath, ok(Value::dict({{"playCount", 12}, {"downResCount", 5}, {"signCount", 38}})));
    open(lessonNo(3));
    ASSERT_EQ(board().lab(2)->text(), "已到38人");
    const Color colours[] = {Color::rgb(246, 181, 60), Color::rgb(111, 186, 44), Color::rgb(91, 138, 195)};
    Snapshot picture = Snapshot::ofScreen();
    for (int i = 0; i < 3; ++i) {
        const Label& label = *board().lab(i);
        int coloured = 0, grey = 0;
        // Samples every half point of the label and counts pixels in the counter's colour and in
        // the label's text colour; more than 4 of each shows both the number and the words were
        // drawn.
        for (double y = 0; y < label.bounds().height; y += 0.5)
            for (double x = 0; x < label.bounds().width; x += 0.5) {
                Color c = picture.pixelAt(label.convertToScreen({x, y}));
                coloured += c == colours[i];
                grey += c == label.textColor();
            }
        EXPECT_GT(coloured, 4) << label.text();
        EXPECT_GT(grey, 4) << label.text();
    }
}

// Both pictures of the ordering button lie within its 44 points and clear of the counter above.
TEST_F(ClassDetailBoardTest, TheOrderingPictureFitsItsButtonBelowTheCounters)
{
    open(lessonNo(3));
    Button& order = *board().btnOrder();
    auto onScreen = [](const View& view) {
        const Point at = view.convertToScreen({0, 0});
        return Rect{at.x, at.y, view.width(), view.height()};
    };
    for (const char* name : {"hot", "time2"}) {
        SCOPED_TRACE(name);
        order.setImageNamed(name);
        // Lays out again so the new picture's size is in place before measuring.
        Window::layoutAll();
        const Rect button = onScreen(order), picture = onScreen(*order.imageView());
        EXPECT_GE(picture.x, button.x);
        EXPECT_GE(picture.y, button.y);
        EXPECT_LE(picture.maxX(), button.maxX());
        EXPECT_LE(picture.maxY(), button.maxY());
        for (int i = 0; i < 3; ++i) {
            const Rect label = onScreen(*board().lab(i));
            // Apart means wholly below the label, or wholly to its left or right.
            const bool apart = picture.y >= label.maxY() || picture.maxX() <= label.x || picture.x >= label.maxX();
            EXPECT_TRUE(apart) << board().lab(i)->text();
        }
    }
}

TEST_F(ClassDetailBoardTest, StudentCounterReadsAddFriendUntilTheCountersCome)
{
    // A failure status leaves the student counter at its placeholder text.
    reply(kCountersPath, status(1, "稍后"));
    open(lessonNo(2), false);
    EXPECT_EQ(board().lab(2)->text(), "添加好友");
    // Sends a second counters request directly; settle waits for its reply before the label is
    // read.
    board().getCourseCount(Value(102));
    settle(kCountersPath, 2);
    EXPECT_EQ(board().lab(2)->text(), "已到38人");
}

// ---- switching ----

struct SwitchCase {
    int orderNum;
    // listSize is the number of lessons in the scripted list.
    int listSize;   // -1: the list request failed
    const char* button;
    const char* tip;     // empty: a switch
    const char* label;   // the header after
};

class SwitchingTest : public ClassDetailBoardTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchingTest, TipOrSwitch)
{
    const SwitchCase& c = GetParam();
    // An empty Value makes the list request fail, so the board has no list to switch through.
    openWith(lessonNo(c.orderNum), c.listSize < 0 ? Value() : lessonList(c.listSize));
    advance(2);
    size_t notesBefore = requestsTo(kNotesPath).size();
    tapText(c.button);
    EXPECT_EQ(tipText(), c.tip);
    EXPECT_EQ(board().lbSelected()->text(), c.label);
    // An empty expected tip marks a case that switches.
    bool switched = std::string(c.tip).empty();
    pumpFor(50);
    // A switch sends exactly one new notes request; a tip sends none.
    EXPECT_EQ(requestsTo(kNotesPath).size(), notesBefore + (switched ? 1 : 0));
    if (switched) {
        // The new notes request asks for the lesson now selected.
        EXPECT_EQ(requestsTo(kNotesPath).back().field("courseSchedId"), board().dictSelCourse()["id"].toText());
    }
}

// Lessons at either end tip instead of switching; without a list, the first lesson still tips "no
// previous" while a middle one tips that the list is being fetched.
INSTANTIATE_TEST_SUITE_P(Table, SwitchingTest,
                         ::testing::Values(SwitchCase{1, 5, "上一节", "没有上一节了", "03-01周一第1节"},
                                           SwitchCase{5, 5, "下一节", "没有下一节了", "03-05周一第5节"},
                                           SwitchCase{3, 5, "上一节", "", "03-02周一第2节"},
                                           SwitchCase{3, 5, "下一节", "", "03-04周一第4节"},
                                           SwitchCase{3, -1, "上一节", "正在获取节数列表", "03-03周一第3节"},
                                           SwitchCase{3, -1, "下一节", "正在获取节数列表", "03-03周一第3节"},
                                           SwitchCase{1, -1, "上一节", "没有上一节了", "03-01周一第1节"},
                                           SwitchCase{9, 5, "上一节", "没有下一节了", "03-09周一第9节"},
                                           SwitchCase{9, 5, "下一节", "没有下一节了", "03-09周一第9节"}));

TEST_F(ClassDetailBoardTest, ChooseWithoutTheListTipsAndOpensNoPanel)
{
    openWith(lessonNo(2), Value());
    tap(*board().lbSelected());
    EXPECT_EQ(tipText(), "正在获取节数列表");
    EXPECT_TRUE(board().customPicker()->isHidden());
}

TEST_F(ClassDetailBoardTest, AWheelTurnSwitchesAtOnceAndCancelKeepsIt)
{
    openWith(lessonNo(2), lessonList(5));
    tap(*board().lbSelected());
    ASSERT_FALSE(board().customPicker()->isHidden());
    // The wheel starts on the current lesson: row 1 for lesson 2.
    EXPECT_EQ(board().pickView()->selectedRow(), 1);
    EXPECT_EQ(board().pickView()->numberOfRows(), 5);
    advance(1);
    size_t counters = requestsTo(kCountersPath).size();
    // Called directly, as the picker would on settling; the header and the counters change on the
    // turn itself, before any confirm.
    board().didSelectRow(*board().pickView(), 3, 0);   // the wheel settles on row 3
    EXPECT_EQ(board().lbSelected()->text(), "03-04周一第4节");
    settle(kCountersPath, counters + 1);
    EXPECT_EQ(requestsTo(kCountersPath).back().field("courseSchedId"), "104");
    // Cancel hides the picker but keeps the lesson the wheel chose.
    tapText("取消");
    advance(1);
    EXPECT_TRUE(board().customPicker()->isHidden());
    EXPECT_EQ(board().dictSelCourse()["id"].toInt(), 104);
    EXPECT_EQ(board().selIndex(), 3);
}

// Escape is the picker's "取消", and then, with the counters' popups, each popup's close, the
// front one first.
TEST_F(ClassDetailBoardTest, EscapeCancelsThePickerAndClosesThePopups)
{
    openWith(lessonNo(2), lessonList(5));
    tap(*board().lbSelected());
    advance(1);
    ASSERT_FALSE(board().customPicker()->isHidden());
    // pressEscape() returns true only when it closed something.
    EXPECT_TRUE(UserInput::pressEscape());
    advance(1);
    EXPECT_TRUE(board().customPicker()->isHidden());
    // The wheel was not turned, so the selection stays at index 1.
    EXPECT_EQ(board().selIndex(), 1);
    EXPECT_FALSE(UserInput::pressEscape()) << "nothing is left to close";

    // Tapping a counter's picture and then its label sends two videos requests, each opening a
    // popup.
    tap(*board().counterImage(0));
    tap(*board().lab(0));
    settle(kVideosPath, 2);
    auto popups = ViewQuery::allOfClass("DownloadPopupView");
    ASSERT_EQ(popups.size(), 2u);
    // The popup lower in its superview lies under the other.
    const auto& stacked = popups.front()->superview()->subviews();
    auto depth = [&](View* popup) {
        return std::find_if(stacked.begin(), stacked.end(), [popup](auto& v) { return v.get() == popup; }) - stacked.begin();
    };
    // A weak pointer, so closing the popup shows as expiry without keeping it alive.
    std::weak_ptr<View> older = (depth(popups[0]) < depth(popups[1]) ? popups[0] : popups[1])->sharedView();
    EXPECT_TRUE(UserInput::pressEscape());
    ASSERT_EQ(ViewQuery::allOfClass("DownloadPopupView").size(), 1u);
    // After one Escape the lower popup still exists, so the front one closed.
    EXPECT_FALSE(older.expired()) << "the popup in front closes first";
    EXPECT_TRUE(UserInput::pressEscape());
    EXPECT_TRUE(ViewQuery::allOfClass("DownloadPopupView").empty());
}

// ---- counters ----

struct RollCallCase {
    const char* clock;
    const char* teachTime;
    bool opens;
};

class RollCallTest : public ClassDetailBoardTest, public ::testing::WithParamInterface<RollCallCase> {};

TEST_P(RollCallTest, OpensFromTheBeginOnAndWhenTheBeginIsUnreadable)
{
    const RollCallCase& c = GetParam();
    setClock(c.clock);
    Value lesson = lessonNo(1);
    // Replaces the lesson's begin with the case's value; the clock is set just before.
    lesson.set("teachTime", c.teachTime);
    openWith(lesson, lessonList(1));
    tap(*board().counterImage(2));
    if (c.opens) {
        ASSERT_NE(screenInFront<CheckinBoard>(), nullptr);
        EXPECT_TRUE(dynamic_cast<CheckinBoard*>(visibleScreen())->dictCourse().sameObject(board().dictSelCourse()));
    } else {
        // Message and title are joined so the check holds whichever one carries the text.
        EXPECT_EQ(alertMessage() + alertTitle(), "课程未开始,暂时无法点名");
        EXPECT_EQ(visibleScreen(), &board());
    }
}

// One minute before the begin refuses, the begin itself opens, and an unreadable begin opens at
// any time.
INSTANTIATE_TEST_SUITE_P(Table, RollCallTest,
                         ::testing::Values(RollCallCase{"07:59", kTimetableDay, false}, RollCallCase{"08:00", kTimetableDay, true},
                                           RollCallCase{"07:59", "x", true}));

TEST_F(ClassDetailBoardTest, AStudentOpensTheClassmatesAndTheWriterGetsTheSelectedLesson)
{
    openWith(lessonNo(2), lessonList(3), false);
    tap(*board().counterImage(2));
    ASSERT_NE(screenInFront<StudentListBoard>(), nullptr);
    EXPECT_EQ(dynamic_cast<StudentListBoard*>(visibleScreen())->dictCourse()["id"].toInt(), 102);
    // Pops the student list without animation to get back to the board.
    board().stack()->pop(false);
    advance(1);
    // Moves to the next lesson, so the publish screen must get 103 rather than the 102 the board
    // opened with.
    tapText("下一节");
    board().sendUISignal(NaviBar::RIGHT_TOUCHED());
    ASSERT_NE(screenInFront<PublishMediaBoard>(), nullptr);
    EXPECT_EQ(dynamic_cast<PublishMediaBoard*>(visibleScreen())->dictCourse()["id"].toInt(), 103);
}

TEST_F(ClassDetailBoardTest, ReloadCountAsksTheCountersOfTheNotifiedLesson)
{
    openWith(lessonNo(2), lessonList(3));
    // The id comes from the notice, not from the selected lesson.
    NoticeCenter::shared().post("reloadCount", Value::dict({{"courseSchedId", 777}}));
    settle(kCountersPath, 2);
    EXPECT_EQ(field(kCountersPath, 1, "courseSchedId"), "777");
}

// ---- the reply handler ----

TEST_F(ClassDetailBoardTest, UnreadableRepliesAreJsonFailuresAndStatusesShowTheirMessage)
{
    openWith(lessonNo(2), lessonList(3));
    struct Case {
        schoolsim::SimReply reply;
        std::string tip;
    };
    const Case cases[] = {
        {schoolsim::SimReply::json(""), "JSON解析失败"},
        {schoolsim::SimReply::json("\r\n\t"), "JSON解析失败"},
        {schoolsim::SimReply::text("<html>"), "JSON解析失败"},
        {schoolsim::SimReply::json(JsonCodec::serialize(status(1, "出错了"))), "出错了"},
    };
    // Counts the counters request sent at opening; each case waits for the next one.
    size_t sent = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip);
        advance(2);
        // Scripts the raw reply for the next counters request only.
        sim().http().script(kCountersPath, schoolsim::SimScript::replyWith(c.reply));
        board().getCourseCount(Value(102));
        settle(kCountersPath, ++sent);
        EXPECT_EQ(tipText(), c.tip);
        // Neither an unreadable reply nor a failure status puts up an alert.
        EXPECT_EQ(shownAlert(), nullptr);
    }
}

TEST_F(ClassDetailBoardTest, ADroppedConnectionShowsTheNetworkAlert)
{
    openWith(lessonNo(2), lessonList(3));
    dropConnection(kVideosPath);
    tap(*board().counterImage(0));
    ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(alertMessage() + alertTitle(), "网络不给力，请检查网络");
}

TEST_F(ClassDetailBoardTest, NoDataTipsForTheListsAndAnEmptiedNoteList)
{
    reply(kLessonsPath, ok(lessonList(3)));
    // Two answers, one for each notes request sent at opening.
    answerNotes(Value::array({note(1, 8)}));
    answerNotes(Value::array({note(1, 8)}));
    open(lessonNo(2));
    ASSERT_EQ(board().arrayCourseNote().count(), 1u);
    for (auto [index, path, tip] : {std::tuple{0, kVideosPath, "此讲暂时没有Lumenware"},
                                    std::tuple{1, kFilesPath, "此讲暂时没有课件可供下载"}}) {
        advance(2);
        // Status 2 on a list gives its own tip and opens no popup.
        reply(path, status(2));
        tap(*board().counterImage(index));
        settle(path, 1);
        EXPECT_EQ(tipText(), tip);
        EXPECT_EQ(board().videoPopupView(), nullptr);
        EXPECT_EQ(board().downloadPopupView(), nullptr);
    }
    reply(kNotesPath, status(2));
    board().getCourseNote(Value(102));
    // The third notes request: two at opening plus this one; status 2 empties both the notes and
    // the rows.
    settle(kNotesPath, 3);
    EXPECT_EQ(board().arrayCourseNote().count(), 0u);
    EXPECT_TRUE(rows().empty());
}

// ---- popups ----

// The button of the popup that sends CLOSE.
SignalButton* closeButtonOf(View& popup)
{
    for (const auto& v : popup.subviews()) {
        if (auto* b = dynamic_cast<SignalButton*>(v.get()); b && b->signal() == ClassDetailBoard::CLOSE()) return b;
        if (SignalButton* inner = closeButtonOf(*v)) return inner;
    }
    return nullptr;
}

TEST_F(ClassDetailBoardTest, TwoQuickTapsOnACounterStackTwoPopupsThatCloseInTurn)
{
    openWith(lessonNo(2), lessonList(3));
    tap(*board().counterImage(0));
    tap(*board().lab(0));
    settle(kVideosPath, 2);
    auto popups = ViewQuery::allOfClass("DownloadPopupView");
    ASSERT_EQ(popups.size(), 2u);
    // Both cover the screen below the bars: 320 x (568 − 64), to the screen's bottom.
    for (View* popup : popups) {
        // Frames are relative to the superview; the bottom edge must land on the screen's 568.
        EXPECT_EQ(popup->frame(), (Rect{0, 0, 320, 504}));
        EXPECT_EQ(popup->convertToScreen({0, popup->frame().height}).y, 568);
    }
    for (size_t left = 2; left > 0; --left) {
        auto shown = ViewQuery::allOfClass("DownloadPopupView");
        ASSERT_EQ(shown.size(), left);
        // The older popup's own button, though a newer one may lie over it.
        SignalButton* close = closeButtonOf(*shown.front());
        ASSERT_NE(close, nullptr);
        // Sends the signal directly rather than tapping, so the covered older popup's button still
        // fires.
        close->sendUISignal(close->signal(), close->signalObject());
        EXPECT_EQ(ViewQuery::allOfClass("DownloadPopupView").size(), left - 1);
    }
}

TEST_F(ClassDetailBoardTest, TwoQuickTapsOnAVideoRowOpenOnePlaybackScreen)
{
    openWith(lessonNo(2), lessonList(3));
    tap(*board().counterImage(0));
    settle(kVideosPath, 1);
    Value row = board().videoPopupView()->arrayData().at(0);
    // Two signals with the same row, as two quick taps would send.
    board().sendUISignal(ClassDetailBoard::PLAY_VIDEO(), row);
    board().sendUISignal(ClassDetailBoard::PLAY_VIDEO(), row);
    // Waits until both taps' requests were sent before pumping.
    ASSERT_TRUE(waitForRequestsTo("webservices/app_lumo.shtml", 2));
    pumpFor();
    ASSERT_NE(screenInFront<RoPlaybackCourseViewController>(), nullptr);
    // Only one playback screen is presented, with nothing presented over it.
    EXPECT_EQ(board().stack()->presentedViewController(), visibleScreen());
    EXPECT_EQ(visibleScreen()->presentedViewController(), nullptr);
}

}  // namespace
