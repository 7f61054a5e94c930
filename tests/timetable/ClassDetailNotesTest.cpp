/*
 * Tests the class-detail board's note list: the heights it works out for note rows, deleting a
 * trailing face token, and how rows and the comment bar behave on a simulated screen and HTTP
 * server. The height tests call ClassDetailBoard::getTableCellHeight directly on note Values and
 * read back the "height" and "commentHeight" fields it writes into them. The fixture tests open
 * the board through DetailHarness and tap controls on screen. They script or stall server replies,
 * then check the requests sent, the tip shown and the board's note array. Tests that draw or type
 * faces load the shared emoji table from the bundle first.
 */
#include "timetable/ClassDetailTestSupport.h"

#include "core/EmojiTable.h"
#include "core/ZoPhotoBrowser.h"
#include "messaging/CommentListBoard.h"
#include "core/FaceInput.h"
#include "core/FaceSelectView.h"
#include "core/MojiFaceView.h"
#include "platform/base/NoticeCenter.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardPanel.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/SignalTextView.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/UserInput.h"
#include "platform/base/RunLoop.h"
#include "platform/media/audio/AudioPlayer.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/ViewQuery.h"
#include "timetable/VoiceView.h"

#include <cstdio>

using namespace platform;
using namespace detail_test;

namespace {

// Heights are compared as "%f" text with six decimals, so sums built in a different order still
// match when they round alike; 24 becomes "24.000000".
std::string f(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

// The note text's share of a row's height, measured in the 14-point system font in a 240-wide box
// with no height limit; the expected heights below add it as one term.
double noteTextHeight(const std::string& text)
{
    return TextMeasurer::textSize(text, Font::system(14), {240, TextMeasurer::kNoLimit}).height;
}

// Each height test gets the bundle's emoji table and leaves an empty one behind, so the shared
// table does not carry into other tests.
class NoteHeightsTest : public ::testing::Test {
protected:
    void SetUp() override { EmojiTable::shared() = EmojiTable::fromBundle(); }
    void TearDown() override { EmojiTable::shared() = EmojiTable(); }
};

TEST_F(NoteHeightsTest, HeightsTable)
{
    const std::string text = "今天讲了函数的极限";
    struct Case {
        const char* what;
        Value note;
        double expected;   // without the comments' own heights
    };
    // The voice note carries text and four pictures, yet its expected height is the fixed 192,
    // with no term for either.
    Value voice = note(1, 2, "不显示的文字");
    voice.set("voiceRecordUrl", "http://127.0.0.1:1/v.amr");
    voice.set("pics", pics(4));
    Value three = note(2, 2, text);
    three.set("pics", pics(3));
    Value four = note(3, 2, text);
    four.set("pics", pics(4));
    Value twelve = note(4, 2, text);
    twelve.set("pics", pics(12));
    // Each text case is 30 + 5 + text + 10 plus 55 per row of up to three pictures: 3 pictures
    // make 1 row (55), 4 make 2 (110), 12 make 4 (220).
    const Case cases[] = {
        {"voice, 4 pictures", voice, 192},
        {"text, 3 pictures", three, 30 + 5 + noteTextHeight(text) + 10 + 55},
        {"text, 4 pictures", four, 30 + 5 + noteTextHeight(text) + 10 + 110},
        {"12 pictures: 4 rows", twelve, 30 + 5 + noteTextHeight(text) + 10 + 220},
    };
    for (const Case& c : cases) {
        // The height is read back from c.note after the call, so the array holds the very note
        // object the case holds.
        ClassDetailBoard::getTableCellHeight(Value::array({c.note}));
        EXPECT_EQ(c.note["height"].toText(), f(c.expected)) << c.what;
    }
}

TEST_F(NoteHeightsTest, CommentsAddTheirHeightsAndMoreThanFiveAdd40)
{
    // Sets commentNum and the count of carried comments separately, so the two can disagree.
    auto withComments = [](int commentNum, int carried) {
        Value n = note(1, 2, "");
        n.set("commentNum", commentNum);
        n.set("comments", comments(carried));
        ClassDetailBoard::getTableCellHeight(Value::array({n}));
        return n;
    };
    // "eight" reports 9 comments but carries 8.
    Value five = withComments(5, 5), six = withComments(6, 5), eight = withComments(9, 8);
    double comment = five["comments"].at(0)["commentHeight"].toDouble();
    EXPECT_GT(comment, 0);
    EXPECT_EQ(five["comments"].at(0)["commentHeight"].toText(), f(24));   // one line
    // The row's height with empty text and no pictures; comment heights are added on top of this.
    double base = 30 + 5 + noteTextHeight("") + 10;
    EXPECT_EQ(five["height"].toText(), f(base + 5 * comment));
    // Past five comments a flat 40 is added once, not per comment.
    EXPECT_EQ(six["height"].toText(), f(base + 5 * comment + 40));
    EXPECT_EQ(eight["height"].toText(), f(base + 8 * comment + 40));   // every carried comment counts
    // With commentNum 0 the carried comments are neither measured nor counted.
    Value none = withComments(0, 3);                                     // no count: no comments
    EXPECT_EQ(none["height"].toText(), f(base));
    EXPECT_FALSE(none["comments"].at(0).has("commentHeight"));
}

// Only a trailing bracketed token the emoji table knows is cut. A lone "]", an empty string and an
// unknown token are left as they are, and of two faces only the last goes.
TEST(FaceInputTest, DeleteCutsOnlyATrailingToken)
{
    EmojiTable::shared() = EmojiTable::fromBundle();
    struct Case {
        const char* text;
        const char* after;
    };
    for (const Case& c : {Case{"ab[微笑]", "ab"}, Case{"ab]", "ab]"}, Case{"", ""}, Case{"[微笑][发呆]", "[微笑]"},
                          Case{"ab[不是]", "ab[不是]"}}) {
        EXPECT_EQ(FaceInput::withoutTrailingFace(c.text), c.after) << c.text;
    }
    // This plain TEST has no teardown, so it resets the shared table itself.
    EmojiTable::shared() = EmojiTable();
}

class ClassDetailNotesTest : public DetailHarness {
protected:
    void SetUp() override
    {
        DetailHarness::SetUp();
        EmojiTable::shared() = EmojiTable::fromBundle();
    }
    // An ASSERT inside a void helper only returns from the helper, so the calling test goes on
    // after a failure.
    void settle(const std::string& path, size_t n) { ASSERT_TRUE(waitForRequestsTo(path, n)) << path; }
    // Finds the shown row by note id; throwing when none matches fails the test instead of handing
    // back a bad reference.
    ClassDetailCell& rowOf(int id)
    {
        for (auto* r : rows())
            if (r->dictNote()["id"].toInt() == id) return *r;
        throw std::out_of_range("no row");
    }
    // Over an idle second after the window drew the screen: no repeating timer, nothing marked
    // for the window to draw.
    void expectStill()
    {
        Snapshot::ofScreen();
        const uint64_t generation = View::displayGeneration();
        // Clears earlier damage, so only what the idle second marks is seen.
        View::takeScreenDamage();
        advance(1);
        EXPECT_EQ(RunLoop::main().repeatingTimerCount(), 0u);
        EXPECT_EQ(View::displayGeneration(), generation);
        EXPECT_TRUE(View::screenDamage().isEmpty());
    }
    // Taps the row's comment control left of the order button, which lies over the first row.
    [[nodiscard]] bool openBar(int id)
    {
        Rect f = rowOf(id).comment()->screenFrame();
        tap(Point{f.x + 4, f.y + f.height / 2});
        // True only when the bar exists and is showing after the tap.
        return board().toolBar() && !board().toolBar()->isHidden();
    }
};

// Every row's voice view starts its hidden play icon, as it is made; where nothing shows it,
// it costs nothing.
TEST_F(ClassDetailNotesTest, AStillDetailOfNotesWithoutVoiceTicksNothing)
{
    openShowing(Value::array({note(1, 8), note(2, 8), note(3, 8)}));
    for (int id : {1, 2, 3}) {
        VoiceView* voice = rowOf(id).voiceView();
        EXPECT_TRUE(voice->isHidden());
        // The icon animates even while its view is hidden; expectStill then shows this leaves no
        // repeating timer and no redraw.
        EXPECT_TRUE(voice->imgPlay()->isAnimating()) << "started as it was made";
    }
    expectStill();
}

// A clip that plays steps its icon, redrawing the icon alone; stopped, the detail is still again.
TEST_F(ClassDetailNotesTest, APlayingClipStepsItsIconAlone)
{
    Value voice = note(1, 8, "不显示");
    voice.set("voiceRecordUrl", schoolUrl() + "files/voice/clip-5s.amr");
    voice.set("voiceRecordTime", 5);
    openShowing(Value::array({voice, note(2, 8)}));
    expectStill();

    VoiceView& view = *rowOf(1).voiceView();
    tapAtLeft(view);
    // Waits until the player exists and every reply has been handled, so the play state is settled
    // before it is checked.
    ASSERT_TRUE(pumpUntil([&] { return view.audioPlayer() != nullptr && repliesHandled(); }));
    ASSERT_TRUE(view.isPlay());
    Snapshot::ofScreen();
    const uint64_t generation = View::displayGeneration();
    View::takeScreenDamage();
    // A third of a second steps the icon to "play1". The only damage is the icon's own frame, and
    // the display generation stays the same.
    advance(1.0 / 3);
    EXPECT_EQ(view.imgPlay()->currentImage()->name(), "play1");
    EXPECT_EQ(View::takeScreenDamage(), view.imgPlay()->screenFrame());
    EXPECT_EQ(View::displayGeneration(), generation);

    tapAtLeft(view);
    EXPECT_FALSE(view.isPlay());
    expectStill();
}

TEST_F(ClassDetailNotesTest, OrderTogglesWithItsImageAndOneRequestEach)
{
    openShowing(Value::array({note(1, 8)}));
    // Each ORDER signal flips the order: the first asks with "time" and shows "time2", the second
    // asks with "hot" and shows "hot".
    for (const char* order : {"time", "hot"}) {
        size_t before = requestsTo(kNotesPath).size();
        board().sendUISignal(ClassDetailBoard::ORDER());
        settle(kNotesPath, before + 1);
        pumpFor(50);
        // After the extra 50-step pump the count is still one more, so each toggle sends exactly
        // one request.
        EXPECT_EQ(requestsTo(kNotesPath).size(), before + 1);
        EXPECT_EQ(requestsTo(kNotesPath).back().field("orderType"), order);
        EXPECT_EQ(board().btnOrder()->currentImage()->name(), std::string(order) == "hot" ? "hot" : "time2");
    }
}

TEST_F(ClassDetailNotesTest, ABlankCommentIsRefusedAndASentOneClosesTheBarAndAsksTheNotes)
{
    openShowing(Value::array({note(1, 8)}));
    ASSERT_TRUE(openBar(1));
    EXPECT_TRUE(board().field()->isFirstResponder());
    // Whitespace-only text counts as blank: a tip is shown and nothing is sent.
    type(*board().field(), " \t ");
    tapText("发表");
    EXPECT_EQ(tipText(), "请输入评论内容");
    EXPECT_TRUE(requestsTo(kCommentPath).empty());
    advance(2);
    board().field()->setText("好笔记[微笑]");
    // The first comment request stalls, so the second tap comes while it is still on its way.
    sim().http().script(kCommentPath, schoolsim::SimScript::fixture().stallFirst());
    tapText("发表");
    tapText("发表");   // while the first is on its way
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount(kCommentPath) == 1; }));
    EXPECT_FALSE(board().toolBar()->isHidden());   // until the reply
    // The notes asked again after the comment are held, so that their reply (which takes any
    // tip away) does not come before the tip is read.
    sim().http().script(kNotesPath, schoolsim::SimScript::fixture().stallFirst());
    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount(kNotesPath) == 1; }));
    settle(kCommentPath, 1);
    pumpFor(50);
    // Only one comment was sent despite two taps.
    ASSERT_EQ(requestsTo(kCommentPath).size(), 1u);
    // The request carries exactly these fields in this order.
    EXPECT_EQ(requestsTo(kCommentPath)[0].fieldNames(), (std::vector<std::string>{"id", "courseNoteId", "content"}));
    EXPECT_EQ(requestsTo(kCommentPath)[0].field("courseNoteId"), "1");
    EXPECT_EQ(requestsTo(kCommentPath)[0].field("content"), "好笔记[微笑]");
    EXPECT_EQ(tipText(), "评论成功");
    EXPECT_TRUE(board().toolBar()->isHidden());
    sim().http().releaseStalls();
    settle(kNotesPath, 3);
}

TEST_F(ClassDetailNotesTest, PraiseAddsOneAfterTheServerAcceptsIt)
{
    Value n = note(1, 8);
    // The praise count comes as the string "7"; after the server accepts, both the stored note and
    // the label read "8".
    n.set("praiseNum", "7");
    openShowing(Value::array({n}));
    tap(*rowOf(1).heartCount());
    settle(kPraisePath, 1);
    EXPECT_EQ(tipText(), "操作成功");
    EXPECT_EQ(board().arrayCourseNote().at(0)["praiseNum"].toText(), "8");
    EXPECT_EQ(rowOf(1).heartCount()->text(), "8");
}

TEST_F(ClassDetailNotesTest, DeleteAsksFirstAndRemovesOnlyAfterTheServerAccepts)
{
    // The note made with 7 shows a delete control; the one made with 8 does not.
    openShowing(Value::array({note(1, 7), note(2, 8)}));
    EXPECT_TRUE(rowOf(2).del()->isHidden());
    tap(*rowOf(1).del());
    EXPECT_EQ(alertTitle(), "您确认删除此课堂笔记?");
    pressAlertButton("取消");
    pumpFor(50);
    EXPECT_TRUE(requestsTo(kDeletePath).empty());
    // A refusal with status 1 shows the server's message and keeps both notes.
    reply(kDeletePath, status(1, "不能删除"));
    tap(*rowOf(1).del());
    pressAlertButton("删除");
    settle(kDeletePath, 1);
    EXPECT_EQ(tipText(), "不能删除");
    EXPECT_EQ(board().arrayCourseNote().count(), 2u);
    // Two seconds pass before the next attempt, so the earlier tip is not the one read below.
    advance(2);
    tap(*rowOf(1).del());
    pressAlertButton("删除");
    settle(kDeletePath, 2);
    EXPECT_EQ(requestsTo(kDeletePath)[1].field("courseNoteId"), "1");
    EXPECT_EQ(tipText(), "删除成功");
    ASSERT_EQ(board().arrayCourseNote().count(), 1u);
    EXPECT_EQ(board().arrayCourseNote().at(0)["id"].toInt(), 2);
}

TEST_F(ClassDetailNotesTest, RepliesActOnTheNoteTheirRequestWasFor)
{
    Value a = note(1, 8), b = note(2, 8);
    a.set("praiseNum", "3");
    b.set("praiseNum", "5");
    openShowing(Value::array({a, b}));
    // Two stalls are scripted, one for each praise request that goes out.
    sim().http().script(kPraisePath, schoolsim::SimScript::fixture().stallFirst());
    sim().http().script(kPraisePath, schoolsim::SimScript::fixture().stallFirst());
    tapNearBottom(*rowOf(1).heart());
    tapNearBottom(*rowOf(1).heart());   // that note's praise is on its way: nothing
    tapNearBottom(*rowOf(2).heart());
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount(kPraisePath) == 2; }));
    // The selection follows the last tapped note, yet below each reply still adds to its own note:
    // 3 becomes 4 and 5 becomes 6.
    EXPECT_EQ(board().dictSelNote()["id"].toInt(), 2);
    sim().http().releaseStalls();
    settle(kPraisePath, 2);
    pumpFor(50);
    EXPECT_EQ(requestsTo(kPraisePath).size(), 2u);
    EXPECT_EQ(board().arrayCourseNote().at(0)["praiseNum"].toText(), "4");
    EXPECT_EQ(board().arrayCourseNote().at(1)["praiseNum"].toText(), "6");

    // A comment goes to the note whose control opened the bar, whatever was acted on since.
    advance(2);
    ASSERT_TRUE(openBar(1));
    board().field()->setText("评");
    // Acting on note 2 after the bar opened for note 1 does not move the comment's target.
    board().sendUISignal(ClassDetailBoard::LIKE(), board().arrayCourseNote().at(1));
    tapText("发表");
    settle(kCommentPath, 1);
    EXPECT_EQ(requestsTo(kCommentPath)[0].field("courseNoteId"), "1");
}

TEST_F(ClassDetailNotesTest, ALateNotesReplyForTheLessonLeftIsNotShown)
{
    openShowing(Value::array({note(1, 8)}));
    // Both a late list of other notes and a late failure (status 2) are ignored once the lesson
    // has changed.
    for (const Value& late : {ok(Value::array({note(9, 8), note(10, 8)})), status(2)}) {
        size_t sent = requestsTo(kNotesPath).size();
        sim().http().script(kNotesPath, schoolsim::SimScript::replyWith(schoolsim::SimReply::json(JsonCodec::serialize(late))).stallFirst());
        // This request, for the lesson being left, stalls with the late reply; NEXT then asks for
        // the next lesson, which is answered at once with note 1.
        board().getCourseNote(board().dictSelCourse()["id"]);
        ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount(kNotesPath) == 1; }));
        sim().http().script(kNotesPath, schoolsim::SimScript::replyWith(schoolsim::SimReply::json(
                                            JsonCodec::serialize(ok(Value::array({note(1, 8)}))))));
        board().sendUISignal(ClassDetailBoard::NEXT());
        settle(kNotesPath, sent + 2);
        // The stalled reply arrives only after the next lesson's notes, yet the list still holds
        // just note 1.
        sim().http().releaseStalls();
        ASSERT_TRUE(pumpUntil([&] { return repliesHandled() && sim().http().stalledCount() == 0; }));
        pumpFor(50);
        ASSERT_EQ(board().arrayCourseNote().count(), 1u);
        EXPECT_EQ(board().arrayCourseNote().at(0)["id"].toInt(), 1);
        // Returns to the first lesson so the next loop pass starts from the same state.
        board().sendUISignal(ClassDetailBoard::PRE());
        settle(kNotesPath, sent + 3);
    }
}

TEST_F(ClassDetailNotesTest, TheBarFollowsTheKeyboardAndSitsOnTheEmojiPanel)
{
    openShowing(Value::array({note(1, 8)}));
    ASSERT_TRUE(openBar(1));
    double H = MainScreen::height();
    advance(1);
    // Above the keyboard the 50-point bar sits at screen height − keyboard − 50 − 64, in the
    // board's coordinates below the 64-point bars.
    EXPECT_EQ(board().toolBar()->frame().y, H - Keyboard::kHeight - 50 - 64);
    board().sendUISignal(ClassDetailBoard::FACE());
    advance(1);
    ASSERT_NE(board().faceChooseView(), nullptr);
    // Flush with the screen's bottom: 568 − 64 − 160 = 344 in the view, screen y 408 to 568; a
    // tap on the band just above the bottom lands on it, not on the notes beneath.
    FaceSelectView& faces = *board().faceChooseView();
    EXPECT_EQ(faces.frame(), (Rect{0, 344, 320, 160}));
    EXPECT_EQ(faces.convertToScreen({0, 0}).y, 408);
    EXPECT_EQ(faces.convertToScreen({0, 160}).y, 568);
    EXPECT_EQ(board().toolBar()->frame().y, 344 - 50);
    View* hit = window()->hitTest({300, 566});
    EXPECT_TRUE(hit && hit->isDescendantOf(&faces)) << (hit ? hit->info().name() : "nothing");
    // Showing the face panel takes the first responder from the field.
    EXPECT_FALSE(board().field()->isFirstResponder());
    // The keyboard back and gone again: the bar ends at the screen's bottom.
    board().field()->becomeFirstResponder();
    advance(1);
    board().field()->resignFirstResponder();
    advance(1);
    // With no keyboard and no panel the bar ends at the bottom: H − 50 − 64.
    EXPECT_EQ(board().toolBar()->frame().y, H - 50 - 64);
}

// The bar rides on the keyboard; the keyboard's place beneath it takes the finger, so a tap
// there never reaches the note's "all comments" link behind it.
TEST_F(ClassDetailNotesTest, ATapUnderTheBarLandsOnTheKeyboardNotTheNoteBehind)
{
    Value n = note(1, 8);
    n.set("commentNum", 7);
    n.set("comments", comments(5));
    openShowing(Value::array({n}));
    ASSERT_TRUE(openBar(1));
    advance(1);
    Rect link = rowOf(1).allComment()->screenFrame();
    ASSERT_GT(link.y, MainScreen::height() - Keyboard::kHeight);   // the link lies under the keyboard
    // Both points, the link's centre and (160, 485), lie in the keyboard's band.
    for (Point under : {Point{link.x + link.width / 2, link.y + link.height / 2}, Point{160, 485}}) {
        Window* hitWindow = nullptr;
        Window::hitTestScreen(under, &hitWindow);
        EXPECT_EQ(hitWindow, KeyboardPanel::shown()) << under.y;
        tap(under);
        EXPECT_EQ(screenInFront<CommentListBoard>(), nullptr) << under.y;
    }
    EXPECT_TRUE(board().field()->isFirstResponder());
}

TEST_F(ClassDetailNotesTest, TheEmojiPanelWritesIntoTheInput)
{
    openShowing(Value::array({note(1, 8)}));
    ASSERT_TRUE(openBar(1));
    board().field()->setText("ab");
    board().sendUISignal(ClassDetailBoard::FACE());
    FaceSelectView& panel = *board().faceChooseView();
    // The face button tagged 1 writes "[微笑]"; the untagged button is the delete cell.
    View* first = panel.viewWithTag(1);
    View* del = nullptr;   // the first page's delete cell: the untagged one at column 6, row 2
    // Takes the first page's view from the page control to search its buttons.
    std::shared_ptr<View> firstPage = panel.facePageCtrl()->dequeueReusablePage(0);
    ASSERT_NE(firstPage, nullptr);
    for (View* v : ViewQuery::allOfClass(*firstPage, "SignalButton"))
        if (!del && v->tag() == 0) del = v;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(del, nullptr);
    tap(*first);
    EXPECT_EQ(board().field()->text(), "ab[微笑]");
    tap(*del);
    EXPECT_EQ(board().field()->text(), "ab");
    // A second delete on "ab" changes nothing, since no face token trails the text.
    tap(*del);
    EXPECT_EQ(board().field()->text(), "ab");
}

TEST_F(ClassDetailNotesTest, AScrollClosesTheBarAndDropsTheText)
{
    Value many = Value::array();
    // Twelve notes give the table room to scroll by 40.
    for (int i = 1; i <= 12; ++i) many.append(note(i, 8));
    // The lesson list and two notes replies are queued before the board opens.
    reply(kLessonsPath, ok(lessonList(3)));
    answerNotes(many);
    answerNotes(many);
    open(lessonNo(2));
    ASSERT_TRUE(pumpUntil([&] { return !rows().empty(); }));
    ASSERT_TRUE(openBar(1));
    board().field()->setText("写了一半");
    // Scrolling without animation hides the bar and clears the half-written text.
    board().myTableView->setContentOffset({0, 40}, false);
    EXPECT_TRUE(board().toolBar()->isHidden());
    EXPECT_EQ(board().field()->text(), "");
}

TEST_F(ClassDetailNotesTest, AllCommentsOpensTheCommentsOfThatNote)
{
    Value n = note(1, 8);
    n.set("commentNum", 7);
    n.set("comments", comments(5));
    openShowing(Value::array({n}));
    ASSERT_FALSE(rowOf(1).allComment()->isHidden());
    tap(*rowOf(1).allComment());
    ASSERT_NE(screenInFront<CommentListBoard>(), nullptr);
    auto* comments = dynamic_cast<CommentListBoard*>(visibleScreen());
    // The comment list is opened with type 1 for this note, and the board's selection is that same
    // note object.
    EXPECT_EQ(comments->type(), 1);
    EXPECT_TRUE(comments->dictNote().sameObject(board().arrayCourseNote().at(0)));
    EXPECT_TRUE(board().dictSelNote().sameObject(board().arrayCourseNote().at(0)));
}

TEST_F(ClassDetailNotesTest, APictureOpensTheBrowserAtItsIndex)
{
    Value n = note(1, 8);
    n.set("pics", pics(4));
    openShowing(Value::array({n}));
    // Taps the third picture, at index 2.
    ImageView* photo = rowOf(1).photo(2);
    tap(*photo);
    ZoPhotoBrowser* browser = rootChild<ZoPhotoBrowser>();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->currentPhotoIndex(), 2u);
    ASSERT_EQ(browser->photos().size(), 4u);
    // Only the tapped picture hands its image view to the browser; the others have none.
    EXPECT_EQ(browser->photos()[2]->srcImageView(), photo);
    EXPECT_EQ(browser->photos()[0]->srcImageView(), nullptr);
    EXPECT_EQ(browser->photos()[3]->url(), "http://127.0.0.1:1/p3.png");
}

}  // namespace
