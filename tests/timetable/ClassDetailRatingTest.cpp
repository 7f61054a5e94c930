/*
 * Tests the lesson rating on the class-detail board, and then the note row cell. The rating tests
 * check whether a lesson shows an info label or a row of stars, by role, score and rated status.
 * They also cover the star popup's choice, close button and layout, and what success, failure and
 * late replies do to the stored lesson entries. Each rating test opens the board through openWith
 * with a lesson, a lesson list and a teacher flag, taps the label to open the popup, taps stars
 * and the confirm button, and checks the request and the board. The cell tests cover own and
 * others' notes, voice notes, counts and comment layout, and reuse of a row.
 */
#include "timetable/ClassDetailTestSupport.h"

#include "core/BaseButton.h"
#include "core/EmojiTable.h"
#include "core/LoginStore.h"
#include "core/MojiFaceView.h"
#include "platform/ui/Button.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewQuery.h"
#include "timetable/StarPopupView.h"
#include "timetable/StarView.h"
#include "timetable/VoiceView.h"

using namespace platform;
using namespace detail_test;

namespace {

using Stars = std::array<std::string, 5>;

class ClassDetailRatingTest : public DetailHarness {
protected:
    void settle(const std::string& path, size_t n) { ASSERT_TRUE(waitForRequestsTo(path, n)) << path; }
    // Looks the popup up by class name on every call, so it is null once the popup has been
    // removed.
    StarPopupView* popup() const { return dynamic_cast<StarPopupView*>(ViewQuery::findClass("StarPopupView")); }
    void tapStar(int i)
    {
        // An ASSERT inside this helper only returns from the helper; the test itself goes on.
        ASSERT_NE(popup(), nullptr);
        tap(*popup()->btnStar(i));
    }
};

// For a role (teacher or not), a score and a rated flag: whether the label and the stars should
// show, and, when the stars show, the image name of each of the five.
struct LookCase {
    bool teacher;
    Value score;
    bool rated;
    bool label;
    bool stars;
    Stars names;
};

// Star names are not checked when the stars are hidden.
const Stars kNone{"", "", "", "", ""};

class RatingLookTest : public ClassDetailRatingTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(RatingLookTest, LabelOrStarsByRoleAndScore)
{
    const LookCase& c = GetParam();
    Value lesson = lessonNo(2);
    lesson.set("evaluateScore", c.score);
    lesson.set("evaluateStatus", c.rated);
    openWith(lesson, lessonList(3), c.teacher);
    EXPECT_EQ(!board().infoLabel()->isHidden(), c.label);
    EXPECT_EQ(!board().stars()->isHidden(), c.stars);
    if (c.stars) {
        EXPECT_EQ(board().stars()->starNames(), c.names);
    }
}

// A teacher sees no rating for a score of 0 or null, and stars otherwise; the string "2.5" gives
// two full stars, one half and two empty. A rated student sees stars; an unrated one sees only the
// label.
INSTANTIATE_TEST_SUITE_P(
    Table, RatingLookTest,
    ::testing::Values(LookCase{true, Value(0), false, false, false, kNone},
                      LookCase{true, Value(), false, false, false, kNone},
                      LookCase{true, Value(4), false, false, true, {"star_y", "star_y", "star_y", "star_y", "star"}},
                      LookCase{true, Value("2.5"), false, false, true, {"star_y", "star_y", "star_half", "star", "star"}},
                      LookCase{false, Value(3), true, false, true, {"star_y", "star_y", "star_y", "star", "star"}},
                      LookCase{false, Value(3), false, true, false, kNone}));

// The star indexes tapped in order, and the score expected in the request.
struct ChoiceCase {
    std::vector<int> taps;
    const char* sent;   // empty: refused
};

class RatingChoiceTest : public ClassDetailRatingTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(RatingChoiceTest, TheLastChoiceIsSent)
{
    const ChoiceCase& c = GetParam();
    openWith(lessonNo(2), lessonList(3), false);
    tapAtLeft(*board().infoLabel());
    ASSERT_NE(popup(), nullptr);
    for (int t : c.taps) tapStar(t);
    // Stars up to the last one tapped show "star2" and the rest "star1", so with taps 4 then 1
    // only stars 0 and 1 stay lit.
    for (int i = 0; i < 5 && !c.taps.empty(); ++i)
        EXPECT_EQ(popup()->btnStar(i)->currentImage()->name(), i <= c.taps.back() ? "star2" : "star1") << i;
    tapText("确  定");
    // With no star chosen, confirming shows a tip and leaves the popup open.
    if (std::string(c.sent).empty()) {
        EXPECT_EQ(tipText(), "请选择评分");
        EXPECT_NE(popup(), nullptr);
        return;
    }
    EXPECT_EQ(popup(), nullptr);
    settle(kRatingPath, 1);
    auto sent = requestsTo(kRatingPath)[0];
    EXPECT_EQ(sent.fieldNames(), (std::vector<std::string>{"id", "courseId", "courseSchedId", "score"}));
    // "102" is the id of the lesson opened with lessonNo(2).
    EXPECT_EQ(sent.field("courseSchedId"), "102");
    EXPECT_EQ(sent.field("score"), c.sent);
}

// Star index i sends score i + 1: a tap on 2 sends "3", taps on 4 then 1 send "2".
INSTANTIATE_TEST_SUITE_P(Table, RatingChoiceTest,
                         ::testing::Values(ChoiceCase{{2}, "3"}, ChoiceCase{{4, 1}, "2"}, ChoiceCase{{}, ""}));

// The popup covers the screen below the bars (320 x 504 on the 568-point phone), so its
// 173-point panel is centred in those 504 points: its top at screen y 64 + 165.5 = 229.5. The
// third star (16 + 84, 52, 42, 42 in the panel at x 38) is then centred at (159, 302.5) and
// "确  定" (19, 124, 205, 35) at (159.5, 371): taps there rate the lesson 3.
TEST_F(ClassDetailRatingTest, ThePopupCoversTheScreenBelowTheBarsWithItsPanelInTheMiddle)
{
    openWith(lessonNo(2), lessonList(3), false);
    tapAtLeft(*board().infoLabel());
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->frame(), (Rect{0, 0, 320, 504}));
    // The stars' superview is the panel whose screen origin is checked.
    View& panel = *popup()->btnStar(0)->superview();
    EXPECT_EQ(panel.convertToScreen({0, 0}), (Point{38, 229.5}));
    tap(Point{159, 302.5});
    EXPECT_EQ(popup()->btnStar(2)->currentImage()->name(), "star2");
    EXPECT_EQ(popup()->btnStar(3)->currentImage()->name(), "star1");
    tap(Point{159.5, 371});
    EXPECT_EQ(popup(), nullptr);
    settle(kRatingPath, 1);
    EXPECT_EQ(requestsTo(kRatingPath)[0].field("score"), "3");
}

// Closing after a choice removes the popup without sending a rating.
TEST_F(ClassDetailRatingTest, ThePopupsOwnCloseOnlyRemovesIt)
{
    openWith(lessonNo(2), lessonList(3), false);
    tapAtLeft(*board().infoLabel());
    ASSERT_NE(popup(), nullptr);
    tapStar(3);
    tap(*popup()->btnStar(0)->superview()->subviews()[1]);   // the panel's close button
    EXPECT_EQ(popup(), nullptr);
    pumpFor(50);
    EXPECT_TRUE(requestsTo(kRatingPath).empty());
}

TEST_F(ClassDetailRatingTest, ASuccessShowsTheStarsAndStaysAfterAwayAndBack)
{
    openWith(lessonNo(2), lessonList(3), false);
    // The success reply gives score 4, which is written into the lesson's entry at index 1 of the
    // board's lesson array.
    reply(kRatingPath, ok(Value::dict({{"evaluateScore", 4}, {"courseSchedId", "102"}})));
    tapAtLeft(*board().infoLabel());
    ASSERT_NE(popup(), nullptr) << screenDump();
    tapStar(3);
    tapText("确  定");
    settle(kRatingPath, 1);
    EXPECT_TRUE(board().infoLabel()->isHidden());
    EXPECT_FALSE(board().stars()->isHidden());
    const Value& entry = board().arrayCourseCharacters().at(1);
    EXPECT_EQ(entry["evaluateScore"].toInt(), 4);
    // The rated status is stored as a bool, not a number.
    EXPECT_TRUE(entry["evaluateStatus"].isBool() && entry["evaluateStatus"].toBool());
    // Going to the next lesson and back rebuilds the view from the stored entry, so the stars stay
    // and the label stays hidden.
    board().sendUISignal(ClassDetailBoard::NEXT());
    EXPECT_FALSE(board().infoLabel()->isHidden());
    board().sendUISignal(ClassDetailBoard::PRE());
    EXPECT_TRUE(board().infoLabel()->isHidden());
    EXPECT_EQ(board().stars()->starNames()[3], "star_y");
}

TEST_F(ClassDetailRatingTest, AFailureKeepsTheLabelAndALateSuccessLandsInTheRatedLesson)
{
    Value first = lessonNo(2);
    openWith(first, lessonList(3), false);
    // The first attempt is refused with status 1, so the label stays and the lesson is not marked
    // as rated.
    reply(kRatingPath, status(1, "评分失败"));
    tapAtLeft(*board().infoLabel());
    ASSERT_NE(popup(), nullptr) << screenDump();
    tapStar(0);
    tapText("确  定");
    settle(kRatingPath, 1);
    EXPECT_EQ(tipText(), "评分失败");
    EXPECT_FALSE(board().infoLabel()->isHidden());
    // first is the Value handed to openWith, and the board writes into that same object, so its
    // fields can be read directly.
    EXPECT_FALSE(first.has("evaluateStatus") && first["evaluateStatus"].toBool());

    advance(2);
    // The second attempt stalls with score 5 and a numeric courseSchedId, so the lesson can change
    // before the reply arrives.
    sim().http().script(kRatingPath, schoolsim::SimScript::replyWith(schoolsim::SimReply::json(
                                         JsonCodec::serialize(ok(Value::dict({{"evaluateScore", 5}, {"courseSchedId", 102}})))))
                                         .stallFirst());
    tapAtLeft(*board().infoLabel());
    ASSERT_NE(popup(), nullptr) << screenDump();
    tapStar(4);
    tapText("确  定");
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount(kRatingPath) == 1; }));
    // The lesson moves on to 103 while the reply is held.
    board().sendUISignal(ClassDetailBoard::NEXT());
    sim().http().releaseStalls();
    settle(kRatingPath, 2);
    // The late success marks the rated lesson, not the one now selected; lesson 103 still shows
    // its label.
    EXPECT_EQ(board().dictSelCourse()["id"].toInt(), 103);
    EXPECT_FALSE(board().dictSelCourse()["evaluateStatus"].toBool());
    EXPECT_FALSE(board().infoLabel()->isHidden());
    EXPECT_EQ(first["evaluateScore"].toInt(), 5);
    EXPECT_TRUE(first["evaluateStatus"].toBool());
    EXPECT_EQ(board().arrayCourseCharacters().at(1)["evaluateScore"].toInt(), 5);
}

// ---- the note row ----

class ClassDetailCellTest : public DetailHarness {
protected:
    // Loads the bundle's emoji table, since rows render note and comment text that may contain
    // faces.
    void SetUp() override
    {
        DetailHarness::SetUp();
        EmojiTable::shared() = EmojiTable::fromBundle();
    }
    // All pictures share one url; only their count matters here.
    Value pictures(int n)
    {
        Value list = Value::array();
        for (int i = 0; i < n; ++i) list.append(Value::dict({{"url", "http://127.0.0.1:1/p.png"}}));
        return list;
    }
    // Counts the non-hidden photo slots out of the row's kPhotos.
    static int shownPhotos(const ClassDetailCell& cell)
    {
        int shown = 0;
        for (int i = 0; i < ClassDetailCell::kPhotos; ++i) shown += cell.photo(i)->isHidden() ? 0 : 1;
        return shown;
    }
    static int shownComments(const ClassDetailCell& cell)
    {
        int shown = 0;
        for (int i = 0; i < ClassDetailCell::kComments; ++i) shown += cell.commentContent(i)->isHidden() ? 0 : 1;
        return shown;
    }
};

TEST_F(ClassDetailCellTest, OwnAndOtherNotes)
{
    // A note made with 7 is the user's own: its name gets "老师" appended, shows in rgb(233, 60, 0)
    // and has a delete control. Others' names are black with no delete, and the time starts 10
    // points right of the name.
    Value own = note(1, 7), other = note(2, 8);
    own.set("userNickName", "张");
    other.set("userNickName", "李同学");
    openShowing(Value::array({own, other}));
    ClassDetailCell& mine = row(0);
    EXPECT_EQ(mine.name()->text(), "张老师");
    EXPECT_EQ(mine.name()->textColor(), Color::rgb(233, 60, 0));
    EXPECT_FALSE(mine.del()->isHidden());
    ClassDetailCell& theirs = row(1);
    EXPECT_EQ(theirs.name()->text(), "李同学");
    EXPECT_EQ(theirs.name()->textColor(), Color::black());
    EXPECT_TRUE(theirs.del()->isHidden());
    EXPECT_EQ(theirs.time()->frame().x, theirs.name()->frame().maxX() + 10);
}

TEST_F(ClassDetailCellTest, VoiceNoteShowsThePlayerOnly)
{
    // A note with a voice url hides its text and shows the player in the row's content view, at x
    // 60, 10 below the name, 300 by 32, with its time as "12s".
    Value voice = note(1, 8, "不显示");
    voice.set("voiceRecordUrl", "http://127.0.0.1:1/v.amr");
    voice.set("voiceRecordTime", 12);
    openShowing(Value::array({voice}));
    ClassDetailCell& cell = row(0);
    EXPECT_TRUE(cell.content()->isHidden());
    ASSERT_FALSE(cell.voiceView()->isHidden());
    EXPECT_EQ(cell.voiceView()->superview(), cell.contentView());
    EXPECT_EQ(cell.voiceView()->frame(), (Rect{60, cell.name()->frame().maxY() + 10, 300, 32}));
    EXPECT_EQ(cell.voiceView()->timeLabel()->text(), "12s");
}

// For a praise value, commentNum and a count of carried comments: whether the heart count shows,
// the comment label's text, how many comments show, and whether the "all comments" link shows.
struct CountsCase {
    Value praise;
    int commentNum;
    int carried;
    bool heartCount;
    const char* comment;
    int shown;
    bool all;
};

class RowCountsTest : public ClassDetailCellTest, public ::testing::WithParamInterface<CountsCase> {};

TEST_P(RowCountsTest, CountsAndComments)
{
    const CountsCase& c = GetParam();
    Value n = note(1, 8);
    n.set("praiseNum", c.praise);
    n.set("commentNum", c.commentNum);
    n.set("comments", comments(c.carried));
    n.set("pics", pictures(2));
    openShowing(Value::array({n}));
    ClassDetailCell& cell = row(0);
    EXPECT_EQ(!cell.heartCount()->isHidden(), c.heartCount);
    EXPECT_FALSE(cell.heart()->isHidden());
    EXPECT_EQ(cell.comment()->text(), c.comment);
    EXPECT_EQ(shownComments(cell), c.shown);
    EXPECT_EQ(!cell.allComment()->isHidden(), c.all);
    // The first comment starts 6 below the photos; the link sits 5 below the last comment, or 5
    // below photos + 6 when there is none.
    double photosEnd = cell.photo(0)->frame().maxY();
    if (c.shown) {
        EXPECT_EQ(cell.commentContent(0)->frame().y, photosEnd + 6);
    }
    double lastBottom = c.shown ? cell.commentContent(c.shown - 1)->frame().maxY() : photosEnd + 6;
    if (c.all) {
        EXPECT_EQ(cell.allComment()->frame(), (Rect{60, lastBottom + 5, 200, 30}));
    }
}

// A praise of 0 or "0" hides the count. The label adds commentNum only when it is non-zero, and
// every carried comment shows. The link shows for commentNum 7 even with no carried comments, so
// it follows commentNum alone.
INSTANTIATE_TEST_SUITE_P(Table, RowCountsTest,
                         ::testing::Values(CountsCase{Value(0), 0, 0, false, "评论", 0, false},
                                           CountsCase{Value("0"), 3, 3, false, "评论3", 3, false},
                                           CountsCase{Value(2), 7, 5, true, "评论7", 5, true},
                                           CountsCase{Value(2), 7, 3, true, "评论7", 3, true},
                                           CountsCase{Value(2), 7, 0, true, "评论7", 0, true}));

TEST_F(ClassDetailCellTest, AReusedRowKeepsNothingOfItsLastNote)
{
    Value pictured = note(1, 7);
    pictured.set("pics", pictures(12));
    pictured.set("commentNum", 7);
    pictured.set("comments", comments(5));
    pictured.set("praiseNum", 4);
    openShowing(Value::array({pictured}));
    ClassDetailCell* cell = &row(0);
    // Of twelve pictures only nine show; the ninth is 110 below the first, two rows of 55 down.
    EXPECT_EQ(shownPhotos(*cell), 9);
    EXPECT_EQ(cell->photo(8)->frame().y, cell->photo(0)->frame().y + 110);

    Value plain = note(2, 8);
    reply(kNotesPath, ok(Value::array({plain})));
    // Reloading the notes of lesson 102 with one plain note refills the same row object.
    board().getCourseNote(Value(102));
    ASSERT_TRUE(waitForRequestsTo(kNotesPath, 3));
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(&row(0), cell);   // the same row, reused
    // Photos, comments, the link, the delete control and the heart count from the last note are
    // all cleared, and the label drops back to "评论".
    EXPECT_EQ(shownPhotos(*cell), 0);
    EXPECT_EQ(shownComments(*cell), 0);
    EXPECT_TRUE(cell->allComment()->isHidden());
    EXPECT_TRUE(cell->del()->isHidden());
    EXPECT_TRUE(cell->heartCount()->isHidden());
    EXPECT_EQ(cell->comment()->text(), "评论");
}

}  // namespace
