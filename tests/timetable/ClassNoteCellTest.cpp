/*
 * Drives ClassNoteCell on its own and inside two host boards. Each cell is built with initSelf and
 * then fed a note through show, which runs ClassNoteCell::writeHeights on a one-note array before
 * setDictNote and load, so the note carries its "height" when the cell lays itself out. The layout
 * test checks every frame against that height. The reuse test reloads one cell with a different
 * note. The action test checks that the cell's controls send the host's signals and that a picture
 * opens the photo browser.
 */
#include "timetable/ClassDetailTestSupport.h"

#include "campus/StudentHomePageBoard.h"
#include "core/ZoPhotoBrowser.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/ViewQuery.h"
#include "timetable/ClassNoteCell.h"
#include "timetable/CourseNoteBoard.h"
#include "timetable/VoiceView.h"

#include <cmath>

using namespace platform;
using namespace detail_test;

namespace {

const std::string kText = "今天讲了极限的定义，还有几个例题，下次课前要把习题做完。";

// Width 263 matches the title's frame width in the layout test, and the height is unlimited so the
// whole text is measured.
double cellTextHeight(const std::string& text)
{
    return TextMeasurer::textSize(text, Font::system(13), {263, TextMeasurer::kNoLimit}).height;
}

// A non-empty "voiceRecordUrl" makes this a voice note; the duration is set either way. The
// default author 8 is one whose notes the cases below expect to show no delete controls.
Value courseNote(int pictures, bool voice, int userId = 8)
{
    Value n = note(1, userId, kText);
    n.set("courseName", "高等数学");
    n.set("pics", pics(pictures));
    n.set("voiceRecordUrl", voice ? "http://127.0.0.1:1/voice/a.amr" : "");
    n.set("voiceRecordTime", 3);
    return n;
}

class NoteCellTest : public DetailHarness {
protected:
    void SetUp() override
    {
        DetailHarness::SetUp();
        // Signed in before any cell is built; the delete cases expect notes of user 7 to count as
        // own notes under this sign-in.
        signIn(true);
    }
    std::shared_ptr<ClassNoteCell> cellFor(const Value& n)
    {
        auto cell = make<ClassNoteCell>(CellStyle::Default, "cell");
        cell->initSelf();
        show(*cell, n);
        return cell;
    }
    void show(ClassNoteCell& cell, const Value& n)
    {
        // Heights are written before the cell loads: the layout test reads "height" back from the
        // very note it passed in and compares frames against it.
        ClassNoteCell::writeHeights(Value::array({n}));
        cell.setDictNote(n);
        cell.load();
    }
    int shownPhotos(const ClassNoteCell& cell) const
    {
        int shown = 0;
        // Counts visible slots among the fixed kPhotos image views; slots beyond a note's pictures
        // are hidden, not removed.
        for (int i = 0; i < ClassNoteCell::kPhotos; ++i) shown += cell.photo(i)->isHidden() ? 0 : 1;
        return shown;
    }
};

TEST_F(NoteCellTest, ANoteLaysOutItsBodyPicturesAndHeight)
{
    // A text note is 94 plus the measured text. A voice note shows a 32-high voice view instead of
    // the text: 49 + 32 + 45 = 126. Pictures add 55 per row of three plus 3, so one to three add
    // 58, four to six add 113 and seven to nine add 168. Voice with 4 pictures is 126 + 113 = 239,
    // voice with 7 is 126 + 168 = 294, and 12 pictures show only 9, so they also give 294.
    const double text = cellTextHeight(kText);
    struct Case {
        const char* name;
        Value note;
        bool voice;
        int photos;
        double height;
    } cases[] = {
        {"text", courseNote(0, false), false, 0, 94 + text},
        {"voice with text", courseNote(0, true), true, 0, 49 + 32 + 45},
        {"1 picture", courseNote(1, false), false, 1, 94 + text + 58},
        {"3 pictures", courseNote(3, false), false, 3, 94 + text + 58},
        {"4 pictures", courseNote(4, false), false, 4, 94 + text + 113},
        {"9 pictures", courseNote(9, false), false, 9, 94 + text + 168},
        {"voice, 4 pictures", courseNote(4, true), true, 4, 239},
        {"voice, 7 pictures", courseNote(7, true), true, 7, 294},
        {"12 pictures", courseNote(12, true), true, 9, 294},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = cellFor(c.note);
        // The height stored in the note and the one rowHeight computes must both match the
        // expected total.
        EXPECT_NEAR(c.note["height"].toDouble(), c.height, 0.001);
        EXPECT_NEAR(ClassNoteCell::rowHeight(c.note), c.height, 0.001);
        EXPECT_EQ(cell->content()->isHidden(), c.voice);
        EXPECT_EQ(cell->voiceView()->isHidden(), !c.voice);
        EXPECT_EQ(cell->title()->frame(), (Rect{37, 18, 263, 20}));
        // The background is inset 10 at the top and 10 at the bottom, hence the height minus 20.
        EXPECT_EQ(cell->background()->frame(), (Rect{19, 10, 293, c.note["height"].toDouble() - 20}));
        // Pictures start below whichever body is visible, the text or the voice view.
        double body = c.voice ? cell->voiceView()->frame().maxY() : cell->content()->frame().maxY();
        if (c.voice) {
            EXPECT_EQ(cell->voiceView()->frame(), (Rect{37, 48.5, 300, 32}));
        }
        EXPECT_EQ(shownPhotos(*cell), c.photos);
        double end = body;
        for (int i = 0; i < c.photos; ++i) {
            Rect f = cell->photo(i)->frame();
            // Three pictures per row at a 55-point pitch: picture 4 lies in column 1, row 1, at x
            // 105 and y body + 65.
            EXPECT_EQ(f, (Rect{(i % 3) * 55.0 + 50, body + 10 + (i / 3) * 55.0, 50, 50})) << i;
            end = f.maxY();
        }
        // With no pictures, end is the body's bottom, so the bottom line follows the text or voice
        // view directly.
        EXPECT_EQ(cell->separator()->frame(), (Rect{32, end + 5, 270, 0.5}));
        EXPECT_EQ(cell->time()->frame(), (Rect{37, end + 5.5, 200, 25}));
        // The bottom line lies inside the background.
        EXPECT_LE(cell->time()->frame().maxY(), c.height - 10 + 0.001);
    }
}

TEST_F(NoteCellTest, AReusedCellShowsOnlyTheNewNote)
{
    // Starts with six pictures and a voice note, so the reload must hide both leftovers.
    auto cell = cellFor(courseNote(6, true));
    ASSERT_EQ(shownPhotos(*cell), 6);
    // The second note is by user 7, so its delete button must now show.
    show(*cell, courseNote(0, false, 7));
    EXPECT_EQ(shownPhotos(*cell), 0);
    EXPECT_FALSE(cell->content()->isHidden());
    EXPECT_TRUE(cell->voiceView()->isHidden());
    EXPECT_FALSE(cell->del()->isHidden());
}

TEST_F(NoteCellTest, TheBottomLineShowsTheCountsAndDeleteOnlyOnOwnNotes)
{
    struct Case {
        int userId;
        bool deletable;
    } cases[] = {{7, true}, {8, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userId);
        Value n = courseNote(0, false, c.userId);
        n.set("praiseNum", "4");
        auto cell = cellFor(n);
        EXPECT_EQ(cell->del()->isHidden(), !c.deletable);
        EXPECT_EQ(cell->delIcon()->isHidden(), !c.deletable);
        // The comment label puts the count after its prefix. The string praiseNum is shown
        // unchanged.
        EXPECT_EQ(cell->comment()->text(), "评论0");
        EXPECT_EQ(cell->likeCount()->text(), "4");
        EXPECT_EQ(cell->owner()->text(), "用户1");
        EXPECT_EQ(cell->owner()->textAlignment(), TextAlignment::Right);
    }
}

TEST_F(NoteCellTest, ActionsCarryTheHostsSignalsAndTheThirdPictureOpensTheBrowserAtIndexTwo)
{
    // Runs once with a course note board as host and once with a student home page as host; the
    // expected signal names are built from the host's class name.
    for (bool courseNotes : {true, false}) {
        SCOPED_TRACE(courseNotes);
        std::shared_ptr<BaseBoard> host;
        if (courseNotes)
            host = make<CourseNoteBoard>();
        else
            host = make<StudentHomePageBoard>();
        // Scripted on each pass before the host appears, so its list request is answered with
        // status 2.
        reply(CourseNoteBoard::kListPath, status(2));
        showScreen(host);
        // A user page without a user says its notes are not public; that alert would cover the cell.
        AlertView::dismissAll();
        auto cell = make<ClassNoteCell>(CellStyle::Default, "cell");
        cell->initSelf();
        cell->setIsCourseNote(courseNotes);
        if (courseNotes)
            cell->setCourseNoteBoard(static_cast<CourseNoteBoard*>(host.get()));
        else
            cell->setBoard(static_cast<StudentHomePageBoard*>(host.get()));
        // Placed at a fixed frame inside the host's view, so that taps on its pictures reach it.
        cell->setFrame({0, 60, 320, 300});
        host->view()->addSubview(cell);
        show(*cell, courseNote(4, false, 7));
        Window::layoutAll();
        const char* hostClass = courseNotes ? "CourseNoteBoard" : "StudentHomePageBoard";
        EXPECT_EQ(cell->del()->tapSignal(), signalName(hostClass, "DEL_NOTE"));
        EXPECT_EQ(cell->delIcon()->tapSignal(), signalName(hostClass, "DEL_NOTE"));
        EXPECT_EQ(cell->heart()->tapSignal(), signalName(hostClass, "LIKE_NOTE"));
        EXPECT_EQ(cell->likeCount()->tapSignal(), signalName(hostClass, "LIKE_NOTE"));
        EXPECT_EQ(cell->comment()->tapSignal(), signalName(hostClass, "COMMENT"));
        ImageView* photo = cell->photo(2);
        // Tapping the third picture must open the browser at index 2 with all four pictures and
        // give the tapped view as that photo's source.
        tap(*photo);
        ZoPhotoBrowser* browser = rootChild<ZoPhotoBrowser>();
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(browser->currentPhotoIndex(), 2u);
        ASSERT_EQ(browser->photos().size(), 4u);
        EXPECT_EQ(browser->photos()[2]->srcImageView(), photo);
        EXPECT_EQ(browser->photos()[3]->url(), "http://127.0.0.1:1/p3.png");
        // Pumps the pending work before the next pass builds another host.
        pumpFor();
    }
}

}  // namespace
