// The requests of the resource lists and downloads, a recorded lesson's playback, the tests and
// their history, and the gold screens.
#include "sweep/SweepFixture.h"

#include "campus/GoldHarness.h"
#include "exams/ExamsHarness.h"
#include "exams/HistoryScreensHarness.h"
#include "inclass/ResourceHarness.h"
#include "timetable/CurriculumTestSupport.h"
#include "views/PlaybackController/PlaybackScreenHarness.h"

#include "campus/GlodRuleViewController.h"
#include "campus/PersonalCenterHeadView.h"
#include "campus/PersonalCenterViewController.h"
#include "campus/RankingViewController.h"
#include "campus/TeacherHomePageViewController.h"
#include "exams/HTClassDetailBoard.h"
#include "exams/HistoryListBoard.h"
#include "exams/HistoryTestBoard.h"
#include "core/DownloadPopupCell.h"
#include "core/DownloadPopupView.h"
#include "platform/base/KeyFileCache.h"
#include "platform/net/TransferLimits.h"
#include "platform/net/WebImageCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/SignalButton.h"

#include <filesystem>

using namespace platform;

namespace {

// The screens that read their replies without the standard handling: the network alert for a
// failed request, no server message ever.
SweepShown alertOnFailure(SweepFault fault)
{
    return sweepFaultFailsTheRequest(fault) ? SweepShown::networkAlert() : SweepShown::nothing();
}

// Whether the screen in front is of this class.
bool isInFront(const ViewController* screen, const std::string& screenClass)
{
    return screen && screen->className() == screenClass;
}

// ---- the gold screens and a colleague's home page, each pushed over a first screen ----

class CampusSweep : public SweepFixture<CampusSweep, GoldHarness> {
public:
    using GoldHarness::pumpUntil;
    using GoldHarness::repliesHandled;
    using GoldHarness::requestsTo;
    using GoldHarness::tap;

    template <class T>
    T& open(std::shared_ptr<T> screen)
    {
        return *push(std::move(screen));
    }
    // The centre with both of its first replies handled, for a tap on its head.
    PersonalCenterViewController& openCentre()
    {
        auto& centre = open(make<PersonalCenterViewController>());
        EXPECT_TRUE(pumpUntil([&] {
            return requestsTo(PersonalCenterViewController::kSummaryPath).size() == 1 &&
                   requestsTo(PersonalCenterViewController::kHistoryPath).size() == 1 && repliesHandled();
        }));
        return centre;
    }
    PersonalCenterViewController* centre() const { return dynamic_cast<PersonalCenterViewController*>(shown()); }
    ViewController* shown() const { return stack_->viewControllers().back().get(); }
    bool inFront(const std::string& screenClass) const { return isInFront(shown(), screenClass); }
};

// The gold requests fail in silence: the screen stays as it was, without rows or numbers.
SweepShown staysSilent(CampusSweep& t, const std::string& screen)
{
    return SweepShown::silent().also(screen + " stays in front", [&t, screen] { return t.inFront(screen); });
}

CampusSweep::Row pushesSilently(const std::string& screen, const std::string& path,
                                std::function<void(CampusSweep&)> open)
{
    return {.screen = screen,
            .path = path,
            .trigger = std::move(open),
            .shows = [screen](CampusSweep& t, SweepFault) { return staysSilent(t, screen); }};
}

void openTeacherPage(CampusSweep& t)
{
    auto page = InterfaceResource::main().instantiate<TeacherHomePageViewController>("TeacherHomePageViewController");
    ASSERT_NE(page, nullptr);
    page->setDictTeacher(Value::dict(
        {{"id", 35}, {"userId", 350}, {"nickName", "王老师"}, {"friendStatus", 1}, {"schoolCode", "10001"}}));
    t.open(page);
}

const std::vector<CampusSweep::Row>& campusRows()
{
    static const std::vector<CampusSweep::Row> rows{
        pushesSilently("PersonalCenterViewController", PersonalCenterViewController::kSummaryPath,
                       [](CampusSweep& t) { t.open(make<PersonalCenterViewController>()); }),
        pushesSilently("PersonalCenterViewController", PersonalCenterViewController::kHistoryPath,
                       [](CampusSweep& t) { t.open(make<PersonalCenterViewController>()); }),
        pushesSilently("RankingViewController", RankingViewController::kRankingPath,
                       [](CampusSweep& t) { t.open(make<RankingViewController>()); }),
        // The rules are a page: a refused one leaves the view empty, and nothing else shows.
        pushesSilently("GlodRuleViewController", GlodRuleViewController::kRulesPath,
                       [](CampusSweep& t) { t.open(make<GlodRuleViewController>()); }),
        {
            // A failed mall address opens nothing, nor does a text that is no web address.
            .screen = "PersonalCenterViewController",
            .path = PersonalCenterViewController::kMallPath,
            .reach = [](CampusSweep& t) { t.openCentre(); },
            .trigger = [](CampusSweep& t) { t.tap(*t.centre()->headView()->lotteryButton()); },
            .shows = [](CampusSweep& t,
                        SweepFault) { return staysSilent(t, "PersonalCenterViewController"); },
        },
        {
            // Failures show the network alert or the server's text; no data has a tip of the
            // page's own.
            .screen = "TeacherHomePageViewController",
            .path = TeacherHomePageViewController::kListPath,
            .trigger = openTeacherPage,
            .shows =
                [](CampusSweep& t, SweepFault fault) {
                    SweepShown shown = fault == SweepFault::Status2
                                           ? SweepShown::tip("此无教程资源")
                                           : SweepShown::standard(fault, false, SweepShown::nothing());
                    return shown.also("the page stays in front",
                                      [&t] { return t.inFront("TeacherHomePageViewController"); });
                },
        },
    };
    return rows;
}

SWEEP_ROWS(CampusSweep, campusRows);

// ---- the tests' bank and run screen, in class ----

class ExamSweep : public SweepFixture<ExamSweep, examtest::ExamsTest> {
public:
    using ExamsTest::advance;
    using ExamsTest::openBank;
    using ExamsTest::openRow;
    using ExamsTest::pressRightButton;
    using ExamsTest::pumpUntil;
    using ExamsTest::repliesHandled;
    using ExamsTest::reply;
    using ExamsTest::selectPane;
    using ExamsTest::startInClass;
    using ExamsTest::tap;
    using ExamsTest::tapAt;
    using ExamsTest::tapText;
    using ExamsTest::visibleScreen;

    static constexpr const char* kTest = "第三章 随堂测验";
    static constexpr const char* kPicture = "files/course/board-1.png";

    void reachBank()
    {
        ASSERT_NO_FATAL_FAILURE(startInClass());
        openBank(true);
    }
    void openTestTab() { tapAt(examtest::kTestTabX, examtest::kTabY); }
    // The test's page shown, its picture come and cached.
    void reachTest()
    {
        ASSERT_NO_FATAL_FAILURE(reachBank());
        openRow<TestDetailBoard>(kTest);
        const std::string picture = WebImageCache::shared().pathForUrl(simBase() + kPicture);
        ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(picture) && repliesHandled(); }));
    }
    TestDetailBoard* test() const { return dynamic_cast<TestDetailBoard*>(visibleScreen()); }
    bool inFront(const std::string& screenClass) const { return isInFront(visibleScreen(), screenClass); }
    // A tap on the link of the page shown.
    void tapLink(const std::string& text)
    {
        WebView* page = test()->webView();
        std::optional<Rect> link = page->rectOfText(text);
        ASSERT_TRUE(link.has_value()) << text;
        tap(page->convertToScreen({link->x + link->width / 2, link->y + link->height / 2}));
    }
};

SweepShown bankShows(ExamSweep&, SweepFault fault) { return alertOnFailure(fault); }

SweepShown testStays(ExamSweep& t, SweepShown shown)
{
    return shown.also("the test stays in front", [&t] { return t.inFront("TestDetailBoard"); });
}

const std::vector<ExamSweep::Row>& examRows()
{
    static const std::vector<ExamSweep::Row> rows{
        {
            .screen = "TestBoard",
            .path = TestBoard::kKind.classPath,
            .reach = [](ExamSweep& t) { t.startInClass(); },
            .trigger = [](ExamSweep& t) { t.openTestTab(); },
            .shows = bankShows,
        },
        {
            .screen = "TestBoard",
            .path = TestBoard::kKind.schoolPath,
            .reach = [](ExamSweep& t) { t.startInClass(); },
            .trigger = [](ExamSweep& t) { t.openTestTab(); },
            .shows = bankShows,
        },
        {
            .screen = "TestBoard",
            .path = TestBoard::kKind.myPath,
            .reach = [](ExamSweep& t) { t.reachBank(); },
            .trigger = [](ExamSweep& t) { t.selectPane(TestBoard::kKind.paneTitles[1]); },
            .shows = bankShows,
        },
        {
            // The test's page: a page that fails leaves the view empty, and nothing shows.
            .screen = "TestDetailBoard",
            .path = TestDetailBoard::kPagePath,
            .reach = [](ExamSweep& t) { t.reachBank(); },
            .trigger = [](ExamSweep& t) { ASSERT_NE(t.tapText(ExamSweep::kTest), nullptr); },
            .shows = [](ExamSweep& t, SweepFault) { return testStays(t, SweepShown::nothing()); },
        },
        {
            // The page's own link, loaded in the same view.
            .screen = "TestDetailBoard",
            .path = "app/exam/exam_notes.action",
            .reach = [](ExamSweep& t) { t.reachTest(); },
            .trigger = [](ExamSweep& t) { t.tapLink("测验说明"); },
            .shows = [](ExamSweep& t, SweepFault) { return testStays(t, SweepShown::nothing()); },
        },
        {
            // A start that reads as one begins the run; its end (the time read as none) opens
            // the results at once.
            .screen = "TestDetailBoard",
            .path = TestDetailBoard::kStartPath,
            .reach = [](ExamSweep& t) { t.reachTest(); },
            .trigger = [](ExamSweep& t) { t.pressRightButton(*t.test()); },
            .shows =
                [](ExamSweep& t, SweepFault fault) {
                    if (sweepFaultReadsAsSuccess(fault)) return SweepShown::anything();
                    return testStays(t, alertOnFailure(fault)).also("no run begins", [&t] {
                        return !t.test()->isTest() && !t.test()->isStarting();
                    });
                },
        },
        {
            // The count asked every second of a ten-minute run, longer than a stalled count
            // can take to time out (its upload's progress report, which comes in real time,
            // may land late on the test clock and start its wait again); the run goes on, and
            // its end opens the results. The poll does not wait for its replies, so every
            // later count fails as well: one alert stands for all of them.
            .screen = "TestDetailBoard",
            .path = TestDetailBoard::kCountPath,
            .reach =
                [](ExamSweep& t) {
                    t.reachTest();
                    t.reply(TestDetailBoard::kStartPath,
                            examtest::examOk(Value::dict({{"examRecordId", 88001}, {"examTime", "10"}})));
                },
            .trigger = [](ExamSweep& t) { t.pressRightButton(*t.test()); },
            .shows =
                [](ExamSweep& t, SweepFault fault) {
                    // Three more counts meet the same fault first.
                    t.advance(3);
                    EXPECT_TRUE(t.pumpUntil([&t] { return t.repliesHandled(); }));
                    return testStays(t, alertOnFailure(fault)).also("one alert at most", [] {
                        return AlertView::shownAlerts().size() <= 1;
                    });
                },
        },
    };
    return rows;
}

SWEEP_ROWS(ExamSweep, examRows);

// ---- the tests' history, opened on the main stack ----

class HistorySweep : public SweepFixture<HistorySweep, HistoryScreensHarness> {
public:
    using HistoryScreensHarness::advance;
    using HistoryScreensHarness::open;

    bool inFront(const std::string& screenClass) const { return isInFront(visibleScreen(), screenClass); }
};

// The lists have a tip for no data; a record's results show nothing for it.
HistorySweep::Row historyRow(const std::string& screen, const std::string& path,
                             std::function<void(HistorySweep&)> open, bool list)
{
    return {.screen = screen,
            .path = path,
            .trigger = std::move(open),
            .shows = [screen, list](HistorySweep& t, SweepFault fault) {
                SweepShown shown = list && fault == SweepFault::Status2 ? SweepShown::tip(HistoryListBoard::kNoMoreTip)
                                                                        : alertOnFailure(fault);
                return shown.also(screen + " stays in front", [&t, screen] { return t.inFront(screen); });
            }};
}

const std::vector<HistorySweep::Row>& historyRows()
{
    static const std::vector<HistorySweep::Row> rows{
        historyRow("HistoryTestBoard", HistoryTestBoard::kPath,
                   [](HistorySweep& t) { t.open<BaseBoard>("HistoryTestBoard"); }, true),
        historyRow("HTClassDetailBoard", HTClassDetailBoard::kPath,
                   [](HistorySweep& t) {
                       t.open<HTClassDetailBoard>("HTClassDetailBoard", [](HTClassDetailBoard& s) {
                           s.setDictTest(Value::dict({{"courseId", 301}, {"courseName", "高等数学"}}));
                       });
                   },
                   true),
        // The results are asked for a moment after the screen came.
        historyRow("HistoryTestDetailBoard", HistoryTestDetailBoard::kPath,
                   [](HistorySweep& t) {
                       t.open<HistoryTestDetailBoard>("HistoryTestDetailBoard", [](HistoryTestDetailBoard& s) {
                           s.setDict(Value::dict({{"examRecordId", 9001}}));
                       });
                       t.advance(3.0);
                   },
                   false),
    };
    return rows;
}

SWEEP_ROWS(HistorySweep, historyRows);

}  // namespace

namespace {

// ---- the in-class resource lists ----

class ResourceSweep : public SweepFixture<ResourceSweep, resourcetest::ResourceBoardTest> {
public:
    using ResourceBoardTest::enterClass;
    using ResourceBoardTest::lesson;
    using ResourceBoardTest::selectPane;
    using ResourceBoardTest::startApp;
    using ResourceBoardTest::startInClass;
    using ResourceBoardTest::tapRow;

    bool played() const { return !movies->played.empty(); }
};

SweepShown listShows(ResourceSweep&, SweepFault fault) { return alertOnFailure(fault); }

const std::vector<ResourceSweep::Row>& resourceRows()
{
    static const std::vector<ResourceSweep::Row> rows{
        {
            // Asked at the start of class, after the catalogue.
            .screen = "ResourceBoard",
            .path = ResourceBoard::kSchoolPath,
            .reach = [](ResourceSweep& t) { t.startApp(); },
            .trigger = [](ResourceSweep& t) { ASSERT_TRUE(t.enterClass(t.lesson(12))); },
            .shows = listShows,
        },
        {
            .screen = "ResourceBoard",
            .path = ResourceBoard::kMyPath,
            .reach = [](ResourceSweep& t) { t.startInClass(); },
            .trigger = [](ResourceSweep& t) { t.selectPane("我的资源"); },
            .shows = listShows,
        },
        {
            // The opening counted for the teacher: whatever its answer, the clip plays and
            // nothing shows.
            .screen = "ResourceBoard",
            .path = ResourceBoard::kGoldPath,
            .reach = [](ResourceSweep& t) { t.startInClass(); },
            .trigger = [](ResourceSweep& t) { t.tapRow("例题讲解"); },
            .shows =
                [](ResourceSweep& t, SweepFault) {
                    return SweepShown::silent().also("the clip plays", [&t] { return t.played(); });
                },
        },
    };
    return rows;
}

SWEEP_ROWS(ResourceSweep, resourceRows);

// ---- a recorded lesson's playback, presented over a plain screen ----

class PlaybackSweep : public SweepFixture<PlaybackSweep, playback_test::PlaybackScreenHarness> {
public:
    void present()
    {
        screen = make<RoPlaybackCourseViewController>();
        screen->setCourse_id("rec-1");
        screen->setSchoolServerAddress(base());
        screen->setVeServerAddress(base());
        screen->setVideoType("4");
        screen->setDic(Value::dict({{"courseId", 301}, {"courseSchedId", 9}}));
        root->present(screen, false);
    }
};

const std::vector<PlaybackSweep::Row>& playbackRows()
{
    static const std::vector<PlaybackSweep::Row> rows{
        {
            // Anything but the addresses shows its notice and leaves: a failed request its
            // own, no data its own, a failure status the server's text, another status none.
            .screen = "RoPlaybackCourseViewController",
            .path = playback_test::kUrlsPath,
            .trigger = [](PlaybackSweep& t) { t.present(); },
            .shows =
                [](PlaybackSweep&, SweepFault fault) {
                    if (sweepFaultFailsTheRequest(fault))
                        return SweepShown::tip("获取回放视频路径失败，请检查手机网络！");
                    if (fault == SweepFault::Status2) return SweepShown::tip("暂无回放数据记录");
                    if (fault == SweepFault::Status1) return SweepShown::errorTip();
                    if (fault == SweepFault::Status110) return SweepShown::nothing();
                    return SweepShown::anything();
                },
        },
    };
    return rows;
}

SWEEP_ROWS(PlaybackSweep, playbackRows);

}  // namespace

namespace {

// ---- a lesson's file list on the course page ----

class DownloadSweep : public SweepFixture<DownloadSweep, curriculum_test::CurriculumHarness> {
public:
    using CurriculumHarness::tap;

    static constexpr const char* kFile = "dl/a.pdf";

    // The page with one course open on one lesson, its file list shown with one file.
    void reachFileList()
    {
        start();
        LoginStore::setDownloadType("pdf");
        openOwnPage(Value::array({curriculum_test::course(31, "高等数学")}));
        ASSERT_NO_FATAL_FAILURE(openCourse(0, Value::array({curriculum_test::courseLesson(41, 31)})));
        sim().http().script(kFile, SimScript::replyWith(SimReply::text("%PDF-one", "application/octet-stream")));
        reply(curriculum_test::kFilesPath, curriculum_test::ok(Value::array({record()})));
        ASSERT_NO_FATAL_FAILURE(tapLessonButton(CurriculumBoard::DOWNLOAD()));
        ASSERT_TRUE(pumpUntil([&] { return popup() != nullptr && repliesHandled(); }));
    }
    // The file's row tapped: the file is fetched, stored, then its download logged.
    void download()
    {
        Window::layoutAll();
        auto* cell = dynamic_cast<DownloadPopupCell*>(popup()->myTableView()->cellForRow({0, 0}));
        ASSERT_NE(cell, nullptr);
        tap(*cell);
    }
    Value record()
    {
        return Value::dict({{"name", "Ch1"},
                            {"resExtName", "ppt"},
                            {"playUrl", schoolUrl() + kFile},
                            {"resUrl", schoolUrl() + "dl/a.ppt"},
                            {"resId", 77},
                            {"courseSchedId", 41}});
    }
    bool stored() { return KeyFileCache::shared().has(DownloadPopupCell::cacheKey(record()), platform::TransferLimits::kDownloadBytes); }

private:
    void tapLessonButton(const std::string& signal)
    {
        View* button = lessonButton(signal);
        ASSERT_NE(button, nullptr);
        tap(*button);
    }
    DownloadPopupView* popup() const
    {
        for (const auto& v : page().view()->subviews())
            if (auto* p = dynamic_cast<DownloadPopupView*>(v.get())) return p;
        return nullptr;
    }
};

const std::vector<DownloadSweep::Row>& downloadRows()
{
    static const std::vector<DownloadSweep::Row> rows{
        {
            // The school counts the download; only a confirmed count changes anything (the
            // host's counters), and the file stays stored whatever the answer.
            .screen = "DownloadPopupView",
            .path = DownloadPopupView::kLogPath,
            .reach = [](DownloadSweep& t) { t.reachFileList(); },
            .trigger = [](DownloadSweep& t) { t.download(); },
            .shows =
                [](DownloadSweep& t, SweepFault) {
                    return SweepShown::silent().also("the file stays stored", [&t] { return t.stored(); });
                },
        },
    };
    return rows;
}

SWEEP_ROWS(DownloadSweep, downloadRows);

}  // namespace
