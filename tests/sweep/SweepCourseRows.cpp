// The course requests: the lesson detail with its notes, counters, lists and rating, the course
// notes, the course page, the note writer, a student's pages, check-in and playback.
#include "sweep/SweepFixture.h"

#include "campus/CampusHarness.h"
#include "timetable/ClassDetailTestSupport.h"
#include "timetable/CurriculumTestSupport.h"
#include "views/PlaybackController/PlaybackScreenHarness.h"
#include "messaging/MessagingHarness.h"
#include "inclass/ResourceHarness.h"

#include "SimRequest.h"
#include "campus/MyCheckinBoard.h"
#include "campus/StudentHomePageBoard.h"
#include "campus/StudentListBoard.h"

#include "core/BaseButton.h"
#include "core/CommentInputBar.h"
#include "messaging/CommentListBoard.h"
#include "core/ReplyHandler.h"
#include "core/DateFormat.h"
#include "core/shell/MainBoard.h"
#include "core/shell/StudentCheckin.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/WifiInfo.h"
#include "platform/base/NoticeCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/SignalTextView.h"
#include "platform/ui/SignalButton.h"
#include "platform/ui/ViewQuery.h"
#include "timetable/ClassNoteCell.h"
#include "timetable/CourseNoteBoard.h"
#include "timetable/PublishMediaBoard.h"
#include "timetable/StarPopupView.h"

using namespace platform;

namespace {

// ---- the lesson detail ----

class DetailSweep : public SweepFixture<DetailSweep, detail_test::DetailHarness> {
public:
    using DetailHarness::board;
    using DetailHarness::openShowing;
    using DetailHarness::openWith;
    using DetailHarness::pressAlertButton;
    using DetailHarness::pumpUntil;
    using DetailHarness::tap;
    using DetailHarness::tapAtLeft;
    using DetailHarness::tapNearBottom;
    using DetailHarness::tapText;
    using DetailHarness::type;
    using DetailHarness::visibleScreen;

    // Lesson 2 of 3, no notes.
    void openLesson() { openWith(detail_test::lessonNo(2), detail_test::lessonList(3)); }
    // Lesson 2 of 3 with one note of the teacher's own and one of a student's.
    void openWithNotes()
    {
        openShowing(Value::array({detail_test::note(1, 7), detail_test::note(2, 8)}));
        advance(2);
    }
    ClassDetailCell& ownNote() { return row(0); }
    bool inFront() const { return dynamic_cast<ClassDetailBoard*>(visibleScreen()) != nullptr; }

    // The notes of course 31 from a note of the teacher's own; the first page answered with the
    // teacher's note and a student's unless `answered` is false (the opening is the trigger).
    void openCourseNotes(bool answered = true)
    {
        signIn(true);
        if (answered) reply(CourseNoteBoard::kListPath, detail_test::ok(Value::array({courseNote(1, 7), courseNote(2, 8)})));
        notes_ = make<CourseNoteBoard>();
        notes_->setDictCourseNote(courseNote(1, 7));
        notes_->setIsUserHomePageEnter(true);
        showScreen(notes_);
        Window::layoutAll();
        if (!answered) return;
        ASSERT_TRUE(pumpUntil([&] { return noteRows().size() == 2 && repliesHandled(); }));
    }
    CourseNoteBoard& courseNotes() const { return *notes_; }

    // The note writer of lesson 1 over another screen, a text typed.
    void openWriter()
    {
        signIn(true);
        BoardStack* stack = showScreen(make<ViewController>());
        writer_ = make<PublishMediaBoard>();
        writer_->setDictCourse(detail_test::lessonNo(1));
        stack->push(writer_, false);
        Window::layoutAll();
        type(*ViewQuery::findClass("SignalTextField"), "笔记");
    }
    PublishMediaBoard& writer() const { return *writer_; }
    bool writerInFront() const { return dynamic_cast<PublishMediaBoard*>(visibleScreen()) != nullptr; }
    std::vector<ClassNoteCell*> noteRows() const
    {
        Window::layoutAll();
        std::vector<ClassNoteCell*> cells;
        for (auto* cell : notes_->myTableView->visibleCells())
            if (auto* row = dynamic_cast<ClassNoteCell*>(cell)) cells.push_back(row);
        return cells;
    }
    bool courseNotesInFront() const { return dynamic_cast<CourseNoteBoard*>(visibleScreen()) != nullptr; }

private:
    static Value courseNote(int id, int userId)
    {
        Value n = detail_test::note(id, userId);
        n.set("courseName", "高等数学");
        n.set("courseId", 31);
        return n;
    }
    std::shared_ptr<CourseNoteBoard> notes_;
    std::shared_ptr<PublishMediaBoard> writer_;
};

// The lesson detail reads every reply itself: a failed transfer is the network alert, a body that
// is no JSON object the tip "JSON解析失败", a failure status (110 too) its message, `STATUS` 2 the
// request's own notice (`noData`, none when empty); the detail stays in front.
SweepShown detailShown(DetailSweep& t, SweepFault fault, const std::string& noData, SweepShown onSuccess)
{
    SweepShown shown = [&] {
        switch (fault) {
        case SweepFault::Dropped:
        case SweepFault::Stalled:
        case SweepFault::Status500Html:
        case SweepFault::EndlessBody: return SweepShown::networkAlert();
        case SweepFault::Html200:
        case SweepFault::EmptyBody:
        case SweepFault::TruncatedJson: return SweepShown::tip("JSON解析失败");
        case SweepFault::Status2: return noData.empty() ? SweepShown::nothing() : SweepShown::tip(noData);
        case SweepFault::Status1:
        case SweepFault::Status110: return SweepShown::errorTip();
        case SweepFault::LongTexts:
        case SweepFault::WrongTypes: break;
        }
        return onSuccess;
    }();
    return shown.also("the lesson detail stays in front", [&t] { return t.inFront(); });
}

const std::vector<DetailSweep::Row>& detailRows()
{
    static const std::vector<DetailSweep::Row> rows{
        {
            // The counters asked again when a note was written.
            .screen = "ClassDetailBoard",
            .path = "app/course/get_course_data.action",
            .reach = [](DetailSweep& t) { t.openLesson(); },
            .trigger =
                [](DetailSweep&) { NoticeCenter::shared().post("reloadCount", Value::dict({{"courseSchedId", 102}})); },
            .shows =
                [](DetailSweep& t, SweepFault fault) {
                    return detailShown(t, fault, "", SweepShown::nothing());
                },
        },
        {
            // The notes asked again in the other order.
            .screen = "ClassDetailBoard",
            .path = "app/course/get_course_note.action",
            .reach = [](DetailSweep& t) { t.openWithNotes(); },
            .trigger = [](DetailSweep& t) { t.board().sendUISignal(ClassDetailBoard::ORDER()); },
            .shows =
                [](DetailSweep& t, SweepFault fault) {
                    return detailShown(t, fault, "", SweepShown::nothing());
                },
        },
        {
            .screen = "ClassDetailBoard",
            .path = "app/course/get_course_video.action",
            .reach = [](DetailSweep& t) { t.openLesson(); },
            .trigger = [](DetailSweep& t) { t.tap(*t.board().counterImage(0)); },
            .shows =
                [](DetailSweep& t, SweepFault fault) {
                    return detailShown(t, fault, "此讲暂时没有Lumenware", SweepShown::nothing());
                },
        },
        {
            .screen = "ClassDetailBoard",
            .path = "app/course/get_course_res.action",
            .reach = [](DetailSweep& t) { t.openLesson(); },
            .trigger = [](DetailSweep& t) { t.tap(*t.board().counterImage(1)); },
            .shows =
                [](DetailSweep& t, SweepFault fault) {
                    return detailShown(t, fault, "此讲暂时没有课件可供下载", SweepShown::nothing());
                },
        },
        {
            .screen = "ClassDetailBoard",
            .path = "app/course/add_note_praise.action",
            .reach = [](DetailSweep& t) { t.openWithNotes(); },
            .trigger = [](DetailSweep& t) { t.tapNearBottom(*t.ownNote().heart()); },
            .shows =
                [](DetailSweep& t, SweepFault fault) {
                    return detailShown(t, fault, "", SweepShown::tip("操作成功"));
                },
        },
        {
            .screen = "ClassDetailBoard",
            .path = "app/course/del_course_note.action",
            .reach = [](DetailSweep& t) { t.openWithNotes(); },
            .trigger =
                [](DetailSweep& t) {
                    t.tap(*t.ownNote().del());
                    t.pressAlertButton("删除");
                },
            .shows =
                [](DetailSweep& t, SweepFault fault) {
                    SweepShown shown = detailShown(t, fault, "", SweepShown::tip("删除成功"));
                    size_t left = sweepFaultReadsAsSuccess(fault) ? 1 : 2;
                    return shown.also("the note goes only when the server deleted it",
                                      [&t, left] { return t.board().arrayCourseNote().count() == left; });
                },
        },
        {
            // A success asks for the notes again, whose reply takes the tip away.
            .screen = "ClassDetailBoard",
            .path = "app/course/add_course_note_comment.action",
            .reach =
                [](DetailSweep& t) {
                    t.openWithNotes();
                    Rect f = t.ownNote().comment()->screenFrame();
                    t.tap(Point{f.x + 4, f.y + f.height / 2});
                    ASSERT_TRUE(t.board().field());
                    t.type(*t.board().field(), "好笔记");
                },
            .trigger = [](DetailSweep& t) { t.tapText("发表"); },
            .shows =
                [](DetailSweep& t, SweepFault fault) {
                    return detailShown(t, fault, "", SweepShown::anything())
                        .also("the comment bar closes only after a success", [&t, fault] {
                            return t.board().toolBar()->isHidden() == sweepFaultReadsAsSuccess(fault);
                        });
                },
        },
        {
            // A student's rating of the lesson.
            .screen = "ClassDetailBoard",
            .path = "app/course/add_evaluate.action",
            .reach =
                [](DetailSweep& t) {
                    t.openWith(detail_test::lessonNo(2), detail_test::lessonList(3), false);
                    t.tapAtLeft(*t.board().infoLabel());
                    auto* popup = dynamic_cast<StarPopupView*>(ViewQuery::findClass("StarPopupView"));
                    ASSERT_NE(popup, nullptr);
                    t.tap(*popup->btnStar(3));
                },
            .trigger = [](DetailSweep& t) { t.tapText("确  定"); },
            .shows =
                [](DetailSweep& t, SweepFault fault) {
                    return detailShown(t, fault, "", SweepShown::nothing())
                        .also("the label to rate stays until a rating was taken", [&t, fault] {
                            return t.board().infoLabel()->isHidden() == sweepFaultReadsAsSuccess(fault);
                        });
                },
        },
    };
    return rows;
}

// The standard handling with 110 shown as any failure status, where a screen shows its own
// notice for `STATUS` 2 (none when empty) and, when `statusTip` is false, no tip for a failure
// status.
SweepShown listShown(SweepFault fault, bool statusTip, const std::string& noData, SweepShown onSuccess)
{
    if (fault == SweepFault::Status2) return noData.empty() ? SweepShown::nothing() : SweepShown::tip(noData);
    if (!statusTip && (fault == SweepFault::Status1 || fault == SweepFault::Status110)) return SweepShown::nothing();
    return SweepShown::standard(fault, false, std::move(onSuccess));
}

// The notes of a course: "没有更多查询结果" for `STATUS` 2 of every request.
SweepShown courseNotesShown(DetailSweep& t, SweepFault fault, SweepShown onSuccess)
{
    return listShown(fault, true, "没有更多查询结果", std::move(onSuccess))
        .also("the notes of the course stay in front", [&t] { return t.courseNotesInFront(); });
}

const std::vector<DetailSweep::Row>& courseNoteRows()
{
    static const std::vector<DetailSweep::Row> rows{
        {
            // The faulty replies are made of a short page of notes: the path's own sample holds
            // 13, whose texts at a million characters each take most of a minute to build.
            .screen = "CourseNoteBoard",
            .path = "app/my/get_course_note_by_course_id.action",
            .sample = "app/my/get_user_note_list.action.json",
            .trigger = [](DetailSweep& t) { t.openCourseNotes(false); },
            .shows =
                [](DetailSweep& t, SweepFault fault) {
                    return courseNotesShown(t, fault, SweepShown::nothing());
                },
        },
        {
            .screen = "CourseNoteBoard",
            .path = "app/course/add_note_praise.action",
            .reach = [](DetailSweep& t) { t.openCourseNotes(); },
            .trigger = [](DetailSweep& t) { t.tap(*t.noteRows().at(0)->heart()); },
            .shows =
                [](DetailSweep& t, SweepFault fault) {
                    return courseNotesShown(t, fault, SweepShown::tip("操作成功"));
                },
        },
        {
            .screen = "CourseNoteBoard",
            .path = "app/course/del_course_note.action",
            .reach = [](DetailSweep& t) { t.openCourseNotes(); },
            .trigger = [](DetailSweep& t) { t.tap(*t.noteRows().at(0)->del()); },
            .shows =
                [](DetailSweep& t, SweepFault fault) {
                    size_t left = sweepFaultReadsAsSuccess(fault) ? 1 : 2;
                    return courseNotesShown(t, fault, SweepShown::tip("删除成功"))
                        .also("the note goes only when the server deleted it",
                              [&t, left] { return t.courseNotes().arrayNotes().count() == left; });
                },
        },
    };
    return rows;
}

const std::vector<DetailSweep::Row>& writerRows()
{
    static const std::vector<DetailSweep::Row> rows{
        {
            // A success goes back to the screen below with "发布成功"; anything else keeps the
            // writer with what was written.
            .screen = "PublishMediaBoard",
            .path = "app/course/add_course_note.action",
            .reach = [](DetailSweep& t) { t.openWriter(); },
            .trigger = [](DetailSweep& t) { t.writer().sendUISignal(PublishMediaBoard::DONE()); },
            .shows =
                [](DetailSweep& t, SweepFault fault) {
                    return SweepShown::standard(fault, false, SweepShown::tip("发布成功"))
                        .also("the writer stays only while the note is not taken", [&t, fault] {
                            return t.writerInFront() != sweepFaultReadsAsSuccess(fault);
                        });
                },
        },
    };
    return rows;
}

// The three screens stand on the lesson detail's harness.
const std::vector<DetailSweep::Row>& lessonNoteRows()
{
    static const std::vector<DetailSweep::Row> rows = [] {
        std::vector<DetailSweep::Row> all = detailRows();
        for (const auto& row : courseNoteRows()) all.push_back(row);
        for (const auto& row : writerRows()) all.push_back(row);
        return all;
    }();
    return rows;
}

SWEEP_ROWS(DetailSweep, lessonNoteRows);

// ---- a student's pages ----

class PeopleSweep : public SweepFixture<PeopleSweep, CampusHarness> {
public:
    using CampusHarness::pressAlertButton;
    using CampusHarness::pumpUntil;
    using CampusHarness::visibleScreen;

    template <class Screen>
    Screen& show(std::shared_ptr<Screen> screen)
    {
        showScreen(screen);
        Window::layoutAll();
        return *screen;
    }
    void openClassmates()
    {
        auto board = make<StudentListBoard>();
        board->setDictCourse(Value::dict({{"id", 88}, {"courseId", "31"}}));
        show(board);
    }
    // The own check-ins, the courses come (the sample school's) unless `answered` is false.
    void openCheckins(bool answered = true)
    {
        checkins_ = make<MyCheckinBoard>();
        show(checkins_);
        if (!answered) return;
        ASSERT_TRUE(pumpUntil([&] { return checkins_->myTableView->numberOfRows(0) > 0 && repliesHandled(); }));
        advance(2);
    }
    void touchFirstCourse() { checkins_->didSelectRow(*checkins_->myTableView, IndexPath{0, 0}); }
    // A friend's home page or, with `own`, one's own page, with two notes of its owner's (no
    // pictures, whose downloads would fill the cache meanwhile); the notes come unless
    // `answered` is false (the opening is the trigger).
    void openHomePage(bool own, bool answered = true)
    {
        int author = own ? 7 : 22;
        if (answered)
            reply(StudentHomePageBoard::kNotesPath, envelope(0, Value::array({noteOf(1, author), noteOf(2, author)})));
        home_ = make<StudentHomePageBoard>();
        if (own) {
            home_->setDictUser(Value::dict({{"id", kUserId}, {"noteAuth", "0"}}));
            home_->setType(0);
        } else {
            home_->setDictUser(Value::dict({{"id", 22}, {"nickName", "王同学"}, {"friendStatus", 1}, {"noteAuth", "1"}}));
            home_->setType(StudentHomePageBoard::kModeFriend);
        }
        BoardStack* stack = showScreen(make<ViewController>());
        stack->push(home_, false);
        Window::layoutAll();
        if (!answered) return;
        ASSERT_TRUE(pumpUntil([&] { return home_->arrayNotes().count() > 0 && repliesHandled(); }));
        advance(2);
    }
    StudentHomePageBoard& homePage() const { return *home_; }
    template <class Screen>
    bool inFront() const
    {
        return dynamic_cast<Screen*>(visibleScreen()) != nullptr;
    }

private:
    static Value noteOf(int id, int author)
    {
        return Value::dict({{"id", id}, {"userId", author}, {"userNickName", "王同学"}, {"courseId", 31},
                            {"courseName", "高等数学"}, {"createDate", ""}, {"content", "笔记"},
                            {"praiseNum", "4"}, {"commentNum", 0}});
    }
    std::shared_ptr<MyCheckinBoard> checkins_;
    std::shared_ptr<StudentHomePageBoard> home_;
};

const std::vector<PeopleSweep::Row>& peopleRows()
{
    static const std::vector<PeopleSweep::Row> rows{
        {
            .screen = "StudentListBoard",
            .path = "app/course/get_classmate_list.action",
            .trigger = [](PeopleSweep& t) { t.openClassmates(); },
            .shows =
                [](PeopleSweep& t, SweepFault fault) {
                    return listShown(fault, false, "", SweepShown::nothing())
                        .also("the classmates stay in front", [&t] { return t.inFront<StudentListBoard>(); });
                },
        },
        {
            .screen = "MyCheckinBoard",
            .path = "app/my/get_my_course.action",
            .trigger = [](PeopleSweep& t) { t.openCheckins(false); },
            .shows =
                [](PeopleSweep& t, SweepFault fault) {
                    return listShown(fault, false, "暂无课程信息", SweepShown::nothing())
                        .also("the check-ins stay in front", [&t] { return t.inFront<MyCheckinBoard>(); });
                },
        },
        {
            .screen = "MyCheckinBoard",
            .path = "app/my/get_my_course_sign_detail.action",
            .reach = [](PeopleSweep& t) { t.openCheckins(); },
            .trigger = [](PeopleSweep& t) { t.touchFirstCourse(); },
            .shows =
                [](PeopleSweep& t, SweepFault fault) {
                    return listShown(fault, false, "暂无签到信息", SweepShown::nothing())
                        .also("the check-ins stay in front", [&t] { return t.inFront<MyCheckinBoard>(); });
                },
        },
        {
            .screen = "StudentHomePageBoard",
            .path = "app/my/get_user_note_list.action",
            .trigger = [](PeopleSweep& t) { t.openHomePage(false, false); },
            .shows =
                [](PeopleSweep& t, SweepFault fault) {
                    return listShown(fault, true, "没有更多查询结果", SweepShown::nothing())
                        .also("the home page stays in front", [&t] { return t.inFront<StudentHomePageBoard>(); });
                },
        },
        {
            .screen = "StudentHomePageBoard",
            .path = "app/course/add_note_praise.action",
            .reach = [](PeopleSweep& t) { t.openHomePage(false); },
            .trigger =
                [](PeopleSweep& t) {
                    t.homePage().sendUISignal(StudentHomePageBoard::LIKE_NOTE(), t.homePage().arrayNotes().at(0));
                },
            .shows =
                [](PeopleSweep& t, SweepFault fault) {
                    return listShown(fault, true, "没有更多查询结果", SweepShown::tip("操作成功"))
                        .also("the home page stays in front", [&t] { return t.inFront<StudentHomePageBoard>(); });
                },
        },
        {
            .screen = "StudentHomePageBoard",
            .path = "app/course/del_course_note.action",
            .reach = [](PeopleSweep& t) { t.openHomePage(true); },
            .trigger =
                [](PeopleSweep& t) {
                    t.homePage().sendUISignal(StudentHomePageBoard::DEL_NOTE(), t.homePage().arrayNotes().at(0));
                    t.pressAlertButton("删除");
                },
            .shows =
                [](PeopleSweep& t, SweepFault fault) {
                    size_t left = sweepFaultReadsAsSuccess(fault) ? 1 : 2;
                    return listShown(fault, true, "没有更多查询结果", SweepShown::tip("删除成功"))
                        .also("the note goes only when the server deleted it",
                              [&t, left] { return t.homePage().arrayNotes().count() == left; });
                },
        },
    };
    return rows;
}

SWEEP_ROWS(PeopleSweep, peopleRows);

// ---- the student's automatic check-in ----

// A student signed in on a phone with a SIM card, on a Wi-Fi network; the main screen's
// check-in is never shown (it needs no views), alerts stand on a window of their own.
class CheckinSweep : public SweepFixture<CheckinSweep, AppHarness> {
public:
    void boot() override { ScreenHarness::boot(); }

    void prepare()
    {
        signIn(false);
        DeviceInfo::setModelName("iPhone");
        DeviceInfo::setSubscriberCarrier(Carrier{"中国移动", "00"});
        WifiInfo::setBssid("a4:5e:60:e8:1c:ff");
        RunLoop::main().setWallTime(static_cast<double>(*DateFormat("yyyyMMdd HH:mm").parse("20261213 10:00")));
    }
    // The check-in of a window open now.
    void checkIn()
    {
        MainBoard::sharedInstance()->autoCheckin(Value::dict({{"id", "5"},
                                                              {"courseName", "高等数学"},
                                                              {"signBeginTime", "20261213 09:50"},
                                                              {"signEndTime", "20261213 10:20"}}));
    }
};

const std::vector<CheckinSweep::Row>& checkinRows()
{
    static const std::vector<CheckinSweep::Row> rows{
        {
            // A failing status is silent (a later call of the window tries again); a failed
            // transfer shows the network alert.
            .screen = "StudentCheckin",
            .path = "app/course/stu_auto_sign.action",
            .reach = [](CheckinSweep& t) { t.prepare(); },
            .trigger = [](CheckinSweep& t) { t.checkIn(); },
            .shows = [](CheckinSweep&, SweepFault fault) { return listShown(fault, false, "", SweepShown::nothing()); },
        },
    };
    return rows;
}

SWEEP_ROWS(CheckinSweep, checkinRows);

// ---- the course page ----

// The application started with a teacher signed in and the own course page pushed.
class CurriculumSweep : public SweepFixture<CurriculumSweep, curriculum_test::CurriculumHarness> {
public:
    using CurriculumHarness::pumpUntil;
    using CurriculumHarness::start;
    using CurriculumHarness::tap;
    using CurriculumHarness::visibleScreen;

    void openPage() { openOwnPage(); }
    // The page with course 31 open on three lessons.
    void openLessons()
    {
        start();
        openOwnPage(Value::array({curriculum_test::course(31, "高等数学")}));
        Value lessons = Value::array();
        for (int id = 36; id <= 38; ++id) lessons.append(curriculum_test::courseLesson(id, 31));
        openCourse(0, lessons);
        advance(2);
    }
    // The last lesson's button sending this signal ("视频": PLAY, "课件": DOWNLOAD).
    void pressLesson(const std::string& signal)
    {
        View* button = lessonButton(signal);
        ASSERT_NE(button, nullptr);
        tap(*button);
    }
    bool inFront() const { return dynamic_cast<CurriculumBoard*>(visibleScreen()) != nullptr; }
};

// The course page shows failure statuses as tips, and its own notices for lists with no data.
SweepShown curriculumShown(CurriculumSweep& t, SweepFault fault, const std::string& noData)
{
    return listShown(fault, true, noData, SweepShown::nothing())
        .also("the course page stays in front", [&t] { return t.inFront(); });
}

const std::vector<CurriculumSweep::Row>& curriculumRows()
{
    static const std::vector<CurriculumSweep::Row> rows{
        {
            .screen = "CurriculumBoard",
            .path = "app/my/get_teacher_course.action",
            .reach = [](CurriculumSweep& t) { t.start(); },
            .trigger = [](CurriculumSweep& t) { t.openPage(); },
            .shows = [](CurriculumSweep& t, SweepFault fault) { return curriculumShown(t, fault, ""); },
        },
        {
            .screen = "CurriculumBoard",
            .path = "app/course/get_course_video.action",
            .reach = [](CurriculumSweep& t) { t.openLessons(); },
            .trigger = [](CurriculumSweep& t) { t.pressLesson(CurriculumBoard::PLAY()); },
            .shows =
                [](CurriculumSweep& t, SweepFault fault) { return curriculumShown(t, fault, "此讲暂时没有Lumenware"); },
        },
        {
            .screen = "CurriculumBoard",
            .path = "app/course/get_course_res.action",
            .reach = [](CurriculumSweep& t) { t.openLessons(); },
            .trigger = [](CurriculumSweep& t) { t.pressLesson(CurriculumBoard::DOWNLOAD()); },
            .shows = [](CurriculumSweep& t, SweepFault fault) {
                return curriculumShown(t, fault, "此讲暂时没有课件可供下载");
            },
        },
    };
    return rows;
}

SWEEP_ROWS(CurriculumSweep, curriculumRows);

// ---- the recorded lesson's playback ----

// The playback screen presented over a plain screen; its addresses' reply names no video and
// its index no thumbnail, so that no media opens and no picture is fetched meanwhile. Its own
// notices of the missing videos show whatever the play count meets.
class PlayCountSweep : public SweepFixture<PlayCountSweep, playback_test::PlaybackScreenHarness> {
public:
    void present() { open("4", urls(Value(), Value()), points({})); }
    bool shown() const { return screen && !dismissed(); }
};

const std::vector<PlayCountSweep::Row>& playCountRows()
{
    static const std::vector<PlayCountSweep::Row> rows{
        {
            // The play count: whatever comes back only goes to the debug log.
            .screen = "RoPlaybackCourseViewController",
            .path = "app/course/update_course_play_data.action",
            .trigger = [](PlayCountSweep& t) { t.present(); },
            .shows =
                [](PlayCountSweep& t, SweepFault) {
                    return SweepShown::anything()
                        .also("the playback stays", [&t] { return t.shown(); })
                        .also("no network alert", [] {
                            AlertView* alert = AlertView::topAlert();
                            return !alert || alert->message() != ReplyHandler::kNetworkAlert;
                        });
                },
        },
    };
    return rows;
}

SWEEP_ROWS(PlayCountSweep, playCountRows);

// ---- all comments of a note ----

// The comments of a note of the teacher's, one there; a comment typed in the bar that
// "评论一下" opens.
class CommentSweep : public SweepFixture<CommentSweep, MessagingHarness> {
public:
    using MessagingHarness::tapText;

    void openComments()
    {
        reply("app/course/get_course_note_comment_list.action",
              detail_test::ok(Value::array({Value::dict({{"id", 1}, {"userId", "8"}, {"commentUserName", "甲"},
                                                         {"content", "好"}, {"createDate", ""}})})));
        // The fixture outlives each fault's fresh start: a new note each time.
        note_ = Value::dict({{"id", 55}, {"commentNum", "1"}});
        board_ = make<CommentListBoard>();
        board_->setType(CommentListBoard::kTypeCourseNote);
        board_->setDictNote(note_);
        open(board_);
        ASSERT_TRUE(waitForRequestsTo("app/course/get_course_note_comment_list.action", 1));
        advance(2);
        tapText("评论一下");
        ASSERT_NE(board_->inputBar()->field(), nullptr);
        board_->inputBar()->field()->setText("好笔记");
    }
    long long commentCount() const { return note_["commentNum"].toInt(); }
    bool inFront() const { return dynamic_cast<CommentListBoard*>(visibleScreen()) != nullptr; }

private:
    Value note_;
    std::shared_ptr<CommentListBoard> board_;
};

const std::vector<CommentSweep::Row>& commentRows()
{
    static const std::vector<CommentSweep::Row> rows{
        {
            // A success asks for the comments again, whose reply takes its tip away.
            .screen = "CommentListBoard",
            .path = "app/course/add_course_note_comment.action",
            .reach = [](CommentSweep& t) { t.openComments(); },
            .trigger = [](CommentSweep& t) { t.tapText("发表"); },
            .shows =
                [](CommentSweep& t, SweepFault fault) {
                    long long count = sweepFaultReadsAsSuccess(fault) ? 2 : 1;
                    return SweepShown::standard(fault, false, SweepShown::anything())
                        .also("the comments stay in front", [&t] { return t.inFront(); })
                        .also("the note counts the comment only once it was taken",
                              [&t, count] { return t.commentCount() == count; });
                },
        },
    };
    return rows;
}

SWEEP_ROWS(CommentSweep, commentRows);

// ---- the in-class resources ----

// The application started with the teacher signed in; entering class opens the resources,
// whose lesson list reads replies without a tip of its own: a failed request is the network
// alert, anything else shows nothing, and the class goes on.
class ClassResourceSweep : public SweepFixture<ClassResourceSweep, resourcetest::ResourceBoardTest> {
public:
    using ResourceBoardTest::startApp;

    void enter() { ASSERT_TRUE(enterClass(lesson(12))); }
};

const std::vector<ClassResourceSweep::Row>& classResourceRows()
{
    static const std::vector<ClassResourceSweep::Row> rows{
        {
            .screen = "ResourceBoard",
            .path = "app/course/get_course_res.action",
            .reach = [](ClassResourceSweep& t) { t.startApp(); },
            .trigger = [](ClassResourceSweep& t) { t.enter(); },
            .shows =
                [](ClassResourceSweep&, SweepFault fault) {
                    SweepShown shown = sweepFaultFailsTheRequest(fault) ? SweepShown::networkAlert() : SweepShown::nothing();
                    return shown.also("the class goes on", [] { return DataUtils::sharedInstance()->isListen(); });
                },
        },
    };
    return rows;
}

SWEEP_ROWS(ClassResourceSweep, classResourceRows);

}  // namespace
