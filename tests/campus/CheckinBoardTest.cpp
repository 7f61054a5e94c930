/*
 * Tests the roll-call board. open() first scripts the replies for the student list and the
 * attendance counts, then shows a CheckinBoard for lesson 88 of course 31 and waits for one
 * request to each endpoint. The tests then read grid cells, count labels or screen pixels. Flips
 * are driven by tapping slot buttons while the flip endpoint is scripted to accept, refuse, stall
 * or drop. Each flip test then checks the fields sent, the slot's look, any counts refresh and any
 * alert. board_ and stack_ are fixture state, which the looped test clears by hand between cases.
 */
#include "campus/CampusHarness.h"

#include "campus/AuthorizationBoard.h"
#include "campus/CheckinBoard.h"
#include "campus/CheckinCell.h"
#include "core/AttributedLabel.h"
#include "platform/render/Snapshot.h"
#include "platform/gfx/AttributedString.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/SignalButton.h"
#include "platform/ui/SignalImageView.h"
#include "platform/ui/SignalLabel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// Student list, attendance counts and the per-student roll-call flip; requests and scripted
// replies are matched by these paths.
constexpr const char* kList = "app/course/get_stu_list.action";
constexpr const char* kCounts = "app/signcount/get_course_attendance.htm";
constexpr const char* kFlip = "app/course/teacher_roll_call.action";
// kEmphasis is checked on the digits of a count label and kCountColour on the rest of its text.
const Color kEmphasis = Color::rgb(250, 173, 54);
const Color kCountColour = Color::rgb(87, 182, 39);

// For example student(3, false) gives id "sign3", stuId "u3", name "学生3" and signStatus "0"; the
// id is what a flip sends as stuSignId.
Value student(int i, bool signedIn)
{
    return Value::dict({{"id", "sign" + std::to_string(i)},
                        {"stuId", "u" + std::to_string(i)},
                        {"stuName", "学生" + std::to_string(i)},
                        {"stuPicUrl", ""},
                        {"signStatus", signedIn ? "1" : "0"},
                        {"courseSchedId", "88"}});
}

// Even indices are signed in and odd ones absent, so students(3) has students 0 and 2 signed and
// student 1 absent.
Value students(int count)
{
    Value rows = Value::array();
    for (int i = 0; i < count; ++i) rows.append(student(i, i % 2 == 0));
    return rows;
}

// A one-record array as the attendance reply carries; the default 30/12/18 gives the label texts
// "应到30人", "实到12人" and "缺勤18人".
Value counts(int total, int signedNum, int absent)
{
    return Value::array({Value::dict({{"totalNum", total}, {"signedNum", signedNum}, {"unsignedNum", absent}})});
}

class CheckinBoardTest : public CampusHarness {
protected:
    // The roll call of lesson 88 of course 31, its two loading replies handled.
    void open(const Value& rows, const Value& countRows = counts(30, 12, 18))
    {
        // The list reply carries "power" beside its result, which the first test reads back
        // through power().
        Value list = envelope(0, rows);
        list.set("power", "u1");
        reply(kList, list);
        reply(kCounts, envelope(0, countRows));
        // Both replies are scripted before the board is shown, because the loading requests leave
        // as soon as it appears.
        board_ = make<CheckinBoard>();
        // id 88 is sent as courseSchedId and courseId as "31" in both loading requests.
        board_->setDictCourse(Value::dict({{"id", 88}, {"courseId", "31"}, {"classroomName", "A101"}}));
        stack_ = showScreen(board_);
        expectRequests(kList, 1);
        expectRequests(kCounts, 1);
        // Laid out so that cellForRow returns cells with their slots filled.
        Window::layoutAll();
    }

    CheckinCell* row(int r) const
    {
        // dynamic_cast gives nullptr when the row's cell is not a CheckinCell.
        return dynamic_cast<CheckinCell*>(board_->myTableView->cellForRow(IndexPath{0, r}));
    }
    SignalButton& slotButton(int r, int k) const { return *row(r)->slot(k).btn; }
    bool looksSigned(int r, int k) const
    {
        // The visibility of the check image is the answer; the background image name must agree
        // with it, so a slot with mismatched indicators fails here.
        const auto& s = row(r)->slot(k);
        bool checked = !s.imgCheck->isHidden();
        EXPECT_EQ(s.btn->backgroundImage()->name(), checked ? "checkin_bg" : "uncheckin_bg");
        return checked;
    }
    std::vector<std::string> countTexts() const
    {
        return {board_->lab(0)->text(), board_->lab(1)->text(), board_->lab(2)->text()};
    }
    // Taps a slot and waits for its flip request.
    void flipSlot(int r, int k)
    {
        // Counted before the tap, so the wait below is for a new flip request and not an earlier
        // one.
        size_t before = requestsTo(kFlip).size();
        tap(slotButton(r, k));
        // The busy tip shows at the tap, before any reply arrives.
        EXPECT_EQ(tipText(), "正在操作");
        // At least: the HTTP layer may retry a dropped request.
        ASSERT_TRUE(pumpUntil([&] { return requestsTo(kFlip).size() >= before + 1; }));
    }

    std::shared_ptr<CheckinBoard> board_;
    BoardStack* stack_ = nullptr;
};

TEST_F(CheckinBoardTest, BothLoadingRequestsLeaveAtOnceWithoutATip)
{
    open(students(3));
    for (const char* path : {kList, kCounts}) {
        auto request = requestsTo(path).at(0);
        // Each loading request carries exactly these three fields, in this order, plus the session
        // header.
        EXPECT_EQ(names(request), (std::vector<std::string>{"id", "courseId", "courseSchedId"})) << path;
        EXPECT_EQ(request.field("id"), kUserId);
        EXPECT_EQ(request.field("courseId"), "31");
        EXPECT_EQ(request.field("courseSchedId"), "88");
        EXPECT_EQ(request.header("sessionId"), kSessionId);
    }
    EXPECT_EQ(tipText(), "");
    EXPECT_EQ(board_->power(), "u1");
    EXPECT_EQ(board_->arrayStudent().count(), 3u);
}

TEST_F(CheckinBoardTest, GridRowsHoldFourStudentsAndHideEmptySlots)
{
    struct Case {
        int students;
        int rows;
        int shownInLastRow;
    };
    // Four students per row. 5 students fill row 0 and put 1 in row 1, giving 2 rows with 1 shown
    // slot; 8 students fill two rows exactly; 0 students give no rows.
    for (Case c : {Case{0, 0, 0}, Case{5, 2, 1}, Case{8, 2, 4}}) {
        SCOPED_TRACE(c.students);
        open(students(c.students));
        EXPECT_EQ(board_->myTableView->numberOfRows(0), c.rows);
        if (c.rows > 0) {
            CheckinCell* last = row(c.rows - 1);
            ASSERT_NE(last, nullptr);
            // Each row has its own reuse identifier, "cell" followed by the row number.
            EXPECT_EQ(last->reuseIdentifier(), "cell" + std::to_string(c.rows - 1));
            for (int k = 0; k < CheckinCell::kSlots; ++k) {
                bool shown = k < c.shownInLastRow;
                EXPECT_EQ(!last->slot(k).btn->isHidden(), shown) << k;
                EXPECT_EQ(!last->slot(k).name->isHidden(), shown) << k;
                if (!shown) {
                    EXPECT_TRUE(last->slot(k).imgCheck->isHidden()) << k;
                }
            }
            EXPECT_EQ(row(0)->slot(1).name->text(), c.students > 1 ? "学生1" : "");
        }
        // The counts come from the counts reply, not from the number of students, so every case
        // shows the same texts.
        EXPECT_EQ(countTexts(), (std::vector<std::string>{"应到30人", "实到12人", "缺勤18人"}));
        // Cleared so that the next case's open() again waits for a first request to each path.
        stack_ = nullptr;
        board_.reset();
        sim().http().clearRequests();
    }
}

TEST_F(CheckinBoardTest, TheCountsEmphasiseTheWholeNumberButNotTheUnit)
{
    open(students(1));
    auto text = board_->lab(1)->attString();
    ASSERT_NE(text, nullptr);
    // "实到12人": characters 2 and 3 are the number.
    for (size_t i : {size_t{2}, size_t{3}}) {
        EXPECT_EQ(text->attributesAt(i).color, kEmphasis) << i;
        EXPECT_EQ(text->attributesAt(i).font->size, 17) << i;
    }
    for (size_t i : {size_t{0}, size_t{4}}) EXPECT_EQ(text->attributesAt(i).color, kCountColour) << i;
}

// In the window's picture the strip's green shows all around each count, and each count is
// centred in its 80 x 40 label: on the 320-point screen the gap is 20, so the labels lie at
// x 20, 120 and 220, from screen y 114 (64 of bars, 50 into the screen).
TEST_F(CheckinBoardTest, TheCountsLieCentredOnTheStripsGreen)
{
    open(students(1));
    const Color strip = Color::rgb(218, 236, 215);
    Snapshot picture = Snapshot::ofScreen();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Rect label{20.0 + 100 * i, 114, 80, 40};
        for (Point corner : {Point{label.x + 1, label.y + 1}, Point{label.maxX() - 1, label.maxY() - 1},
                             Point{label.x + 1, label.maxY() - 1}, Point{label.maxX() - 1, label.y + 1}})
            EXPECT_EQ(picture.pixelAt(corner), strip) << corner.x << "," << corner.y;
        // left starts at the right edge and right at the left edge, so any non-strip pixel widens
        // them; if no pixel differs, left stays at or past right.
        double left = label.maxX(), right = label.x;
        for (double x = label.x; x < label.maxX(); x += 0.5)
            for (double y = label.y; y < label.maxY(); y += 0.5)
                if (picture.pixelAt({x, y}) != strip) {
                    left = std::min(left, x);
                    right = std::max(right, x + 0.5);
                }
        ASSERT_LT(left, right) << "no count drawn";
        // The middle of the drawn pixels must lie within 1.5 points of the label centre, for
        // example 60 for the first label.
        EXPECT_NEAR((left + right) / 2, label.x + 40, 1.5);
    }
}

TEST_F(CheckinBoardTest, AnAttendanceReplyWithoutARecordLeavesTheCounts)
{
    open(students(1));
    // The flip is accepted but the refreshed counts carry no record; the second counts request
    // shows that the refresh was made.
    reply(kFlip, envelope(0));
    reply(kCounts, envelope(0, Value::array()));
    flipSlot(0, 0);
    expectRequests(kCounts, 2);
    EXPECT_EQ(countTexts(), (std::vector<std::string>{"应到30人", "实到12人", "缺勤18人"}));
}

enum class Answer { Accepted, Refused, Dropped };
// rollCallStatus is the opposite of signedBefore ("0" for a signed student, "1" for an absent
// one); countRequests is 2 only when an accepted flip triggers a refresh; alert is set only for
// the dropped connection.
struct FlipCase {
    const char* name;
    bool signedBefore;
    Answer answer;
    const char* rollCallStatus;
    bool signedAfter;
    size_t countRequests;
    bool alert;
};

class CheckinFlipTest : public CheckinBoardTest, public ::testing::WithParamInterface<FlipCase> {};

TEST_P(CheckinFlipTest, AFlipAsksForTheOppositeAndAppliesOnlyWhatTheServerAccepted)
{
    const FlipCase& c = GetParam();
    open(Value::array({student(0, c.signedBefore)}));
    if (c.answer == Answer::Accepted) {
        reply(kFlip, envelope(0));
        reply(kCounts, envelope(0, counts(30, 13, 17)));
    } else if (c.answer == Answer::Refused) {
        reply(kFlip, envelope(2));
    } else {
        dropConnection(kFlip);
    }
    flipSlot(0, 0);
    // back(), since a dropped request may have been sent more than once.
    auto request = requestsTo(kFlip).back();
    EXPECT_EQ(names(request), (std::vector<std::string>{"id", "stuSignId", "rollCallStatus"}));
    EXPECT_EQ(request.field("stuSignId"), "sign0");
    EXPECT_EQ(request.field("rollCallStatus"), c.rollCallStatus);
    // Waits until the reply is handled and the busy tip has gone.
    ASSERT_TRUE(pumpUntil([&] { return repliesHandled() && tipText() != "正在操作"; }));
    if (c.countRequests > 1) expectRequests(kCounts, c.countRequests);
    // Pumps further so that any extra counts request would show up in the check below.
    pumpFor();
    EXPECT_EQ(requestsTo(kCounts).size(), c.countRequests);
    EXPECT_EQ(looksSigned(0, 0), c.signedAfter);
    EXPECT_EQ(shownAlert() != nullptr, c.alert);
    if (c.alert) {
        EXPECT_EQ(alertTitle() + alertMessage(), "网络不给力，请检查网络");
    }
    EXPECT_EQ(tipText(), "");
    // Only the accepted case reads the second counts reply, 30/13/17.
    EXPECT_EQ(countTexts()[1], c.answer == Answer::Accepted ? "实到13人" : "实到12人");
}

INSTANTIATE_TEST_SUITE_P(Answers, CheckinFlipTest,
                         ::testing::Values(FlipCase{"SignedAccepted", true, Answer::Accepted, "0", false, 2, false},
                                           FlipCase{"AbsentAccepted", false, Answer::Accepted, "1", true, 2, false},
                                           FlipCase{"SignedRefused", true, Answer::Refused, "0", true, 1, false},
                                           FlipCase{"AbsentRefused", false, Answer::Refused, "1", false, 1, false},
                                           FlipCase{"Dropped", true, Answer::Dropped, "0", true, 1, true}),
                         [](const ::testing::TestParamInfo<FlipCase>& info) { return std::string(info.param.name); });

// Another reply dismisses the flip's tip, so a second flip may leave before the first is
// answered; each reply belongs to its own student.
TEST_F(CheckinBoardTest, TwoFlipsAnsweredOutOfOrderEachReachTheirOwnStudent)
{
    open(Value::array({student(0, true), student(1, false)}));
    // The first flip's reply is held until releaseStalls.
    stallReply(kFlip, envelope(0));
    flipSlot(0, 0);
    // Another reply (an attendance reply, say) takes the tip away.
    ToastCenter::shared().dismiss();
    stallReply(kFlip, envelope(0));
    flipSlot(0, 1);
    ToastCenter::shared().dismiss();
    // A slot whose flip is out sends nothing more.
    tap(slotButton(0, 0));
    pumpFor();
    EXPECT_EQ(requestsTo(kFlip).size(), 2u);
    sim().http().releaseStalls();
    // At least three counts requests: one from open plus one for each accepted flip.
    ASSERT_TRUE(pumpUntil([&] { return repliesHandled() && requestsTo(kCounts).size() >= 3; }));
    ASSERT_TRUE(pumpUntil([&] { return repliesHandled(); }));
    // Slot 0 went from signed to absent and slot 1 from absent to signed, so neither reply was
    // applied to the other student.
    EXPECT_FALSE(looksSigned(0, 0));
    EXPECT_TRUE(looksSigned(0, 1));
}

TEST_F(CheckinBoardTest, DoneStaysOffTheBarWhileTheSignAssistantScreenIsOnTop)
{
    open(students(2));
    NaviBar* bar = stack_->naviBar();
    ASSERT_NE(board_->btnDone(), nullptr);
    EXPECT_EQ(board_->btnDone()->superview(), bar);
    // The button takes the right-hand 50 x 44 of the bar.
    EXPECT_EQ(board_->btnDone()->frame(), (Rect{board_->view()->width() - 50, 0, 50, 44}));
    EXPECT_EQ(board_->btnDone()->titleColor(), Color::rgb(255, 255, 11));
    // The first subview of the board's view is tapped as the way into the authorization screen.
    auto* assistant = board_->view()->subviews().at(0).get();
    tap(*assistant);
    advance(1);
    ASSERT_NE(dynamic_cast<AuthorizationBoard*>(visibleScreen()), nullptr);
    EXPECT_EQ(board_->btnDone()->superview(), nullptr);
    SignalButton* done = board_->btnDone();
    stack_->pop(true);
    advance(1);
    EXPECT_EQ(visibleScreen(), board_.get());
    // Popping back re-adds the same button object to the bar.
    EXPECT_EQ(board_->btnDone(), done);
    EXPECT_EQ(done->superview(), bar);
    pumpFor();
    // Returning to the board sends no second list or counts request.
    EXPECT_EQ(requestsTo(kList).size(), 1u);
    EXPECT_EQ(requestsTo(kCounts).size(), 1u);
}

}  // namespace
