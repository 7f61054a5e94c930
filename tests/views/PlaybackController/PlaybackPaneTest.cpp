#include "SimHttpServer.h"
#include "platform/base/NoticeCenter.h"
#include "platform/device/Application.h"
#include "platform/device/KeepAwake.h"
#include "platform/device/MemoryWarning.h"
#include "platform/media/audio/AudioMixer.h"
#include "platform/media/audio/AudioOutput.h"
#include "platform/media/player/MediaDecoder.h"
#include "platform/media/audio/NullAudioDevice.h"
#include "platform/media/player/SampleMedia.h"
#include "platform/ui/VideoSurface.h"
#include "platform/ui/TapGesture.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertView.h"
#include "platform/gfx/RecordingPainter.h"
#include "platform/ui/UiTestSupport.h"
#include "support/RangeFaultServer.h"
#include "support/SocketsOfProcess.h"
#include "views/PlaybackController/RoPlaybackCourseVideoViewController.h"
#include "views/PlaybackController/RoPlaybackCoursewareViewController.h"

#include "BuildPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace platform;

namespace {

struct ReportingDelegate : RoPlaybackCourseVideoDelegete {
    std::vector<std::string> types;
    void updateTopHud(double, double, const std::string& type) override { types.push_back(type); }
};

class PlaybackPaneTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        device = std::make_shared<NullAudioDevice>(48000, 2);
        AudioMixer::shared().setDevice(device);
        AudioOutput::shared().reset();
        RoPlaybackCourseVideoViewController::positionHistory().clear();
        RoPlaybackCoursewareViewController::positionHistory().clear();
    }
    void TearDown() override
    {
        VideoSurface::setFailsSetUpForTesting(false);
        window->setRootViewController(nullptr);
        AudioOutput::shared().reset();
        if (sim) sim->stop();
        UiTest::TearDown();
    }

    template <class Pane>
    std::shared_ptr<Pane> make(const std::string& path, bool audio = true)
    {
        return Pane::movieViewControllerWithContentPath(path, Value(), audio);
    }
    static bool opened(PlaybackPane& pane)
    {
        return RunLoop::main().pumpUntil([&] { return !pane.engine().opening(); });
    }
    // Moves the clock in 10 ms steps with the pane's reading and decoding sides settled before each.
    void play(PlaybackPane& pane, double secs)
    {
        for (int step = 0; step < static_cast<int>(secs * 100); ++step) {
            ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return pane.engine().decodeQueueSettled(); }));
            advance(0.01);
        }
    }
    static double now() { return std::chrono::duration<double>(RunLoop::main().now()).count(); }
    // As play(), until the condition holds (true) or the seconds have passed (false).
    bool playUntil(PlaybackPane& pane, double secs, const std::function<bool()>& condition)
    {
        for (long step = std::lround(secs * 100); step > 0 && !condition(); --step) {
            if (!RunLoop::main().pumpUntil([&] { return pane.engine().decodeQueueSettled(); })) return false;
            advance(0.01);
        }
        return condition();
    }
    void playTo(PlaybackPane& pane, double clock)
    {
        playUntil(pane, clock - now(), [] { return false; });
    }
    static bool spinning(const PlaybackPane& pane) { return pane.activityIndicatorView()->isAnimating(); }
    std::string served(const std::string& name)
    {
        if (!sim) {
            sim = std::make_unique<schoolsim::SimHttpServer>(SCHOOL_SIM_DATA_DIR, SCHOOL_SIM_GENERATED_DIR, nullptr);
            EXPECT_TRUE(sim->start("127.0.0.1", 0));
        }
        return sim->baseUrl() + "files/media/" + name;
    }

    std::shared_ptr<NullAudioDevice> device;
    std::unique_ptr<schoolsim::SimHttpServer> sim;
};

TEST_F(PlaybackPaneTest, AFailedOpenOnScreenAlertsOnceAndOneBeforeSpinsForGood)
{
    auto shown = make<RoPlaybackCourseVideoViewController>("");
    window->setRootViewController(shown);
    ASSERT_TRUE(opened(*shown));
    ASSERT_EQ(AlertView::shownAlerts().size(), 1u);
    AlertView* alert = AlertView::topAlert();
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "教室视频不存在！");
    EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"确定"});
    EXPECT_FALSE(shown->activityIndicatorView()->isAnimating());
    alert->pressButton("确定");

    auto before = make<RoPlaybackCoursewareViewController>("rtmp://127.0.0.1:1/live");
    ASSERT_TRUE(opened(*before));
    window->setRootViewController(before);
    advance(1);
    EXPECT_TRUE(AlertView::shownAlerts().empty());
    EXPECT_TRUE(before->activityIndicatorView()->isAnimating());
}

TEST_F(PlaybackPaneTest, AStalledOpenEndsPromptlyWhenThePaneDisappearsWithoutAlert)
{
    std::string path = served("sync.mp4");
    sim->script("files/media/sync.mp4", schoolsim::SimScript::stalled());
    auto pane = make<RoPlaybackCourseVideoViewController>(path);
    window->setRootViewController(pane);
    EXPECT_TRUE(pane->activityIndicatorView()->isAnimating());
    ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return sim->stalledCount() == 1; }));
    window->setRootViewController(nullptr);
    EXPECT_TRUE(pane->interruptDecoder());
    ASSERT_TRUE(opened(*pane));
    EXPECT_FALSE(pane->engine().hasDecoder());
    EXPECT_TRUE(AlertView::shownAlerts().empty());
    sim->releaseStalls();
}

TEST_F(PlaybackPaneTest, OpenedAfterAppearingTheTeacherPaneResumesAndTheCoursewarePaneStartsAtZero)
{
    std::string path = sampleMedia("sync.mp4");
    struct Case {
        bool teacher;
        bool showFirst;
        double firstShown;
        std::shared_ptr<PlaybackPane> pane;
    };
    for (Case c : std::vector<Case>{{true, true, 2.0, nullptr}, {false, true, 0.0, nullptr}, {false, false, 2.0, nullptr}}) {
        // Each pane that leaves stores its own place: every case starts from the same entry.
        RoPlaybackCourseVideoViewController::positionHistory()[path] = 2.5f;
        RoPlaybackCoursewareViewController::positionHistory()[path] = 2.5f;
        if (c.teacher) c.pane = make<RoPlaybackCourseVideoViewController>(path);
        else c.pane = make<RoPlaybackCoursewareViewController>(path);
        if (c.showFirst) window->setRootViewController(c.pane);
        ASSERT_TRUE(opened(*c.pane));
        if (!c.showFirst) window->setRootViewController(c.pane);
        EXPECT_FALSE(c.pane->activityIndicatorView()->isAnimating());
        play(*c.pane, 0.3);
        auto* surface = c.pane->surface();
        ASSERT_NE(surface, nullptr);
        ASSERT_NE(surface->lastFrame(), nullptr);
        EXPECT_EQ(surface->lastFrame()->format, VideoFrameFormat::YUV);
        EXPECT_NEAR(c.pane->engine().moviePosition(), c.firstShown + 0.16, 0.1) << c.pane->info().name();
        window->setRootViewController(nullptr);
    }
}

TEST_F(PlaybackPaneTest, ReportsCarryThePaneTypeAndBothPanesPlayWhenActiveAgain)
{
    auto teacher = make<RoPlaybackCourseVideoViewController>(sampleMedia("sync.mp4"));
    auto delegate = std::make_shared<ReportingDelegate>();
    teacher->setDelegete(delegate);
    ASSERT_TRUE(opened(*teacher));
    window->setRootViewController(teacher);
    play(*teacher, 0.2);
    ASSERT_FALSE(delegate->types.empty());
    EXPECT_EQ(delegate->types.front(), "coursevideo");
    teacher->pause();
    NoticeCenter::shared().post(Application::kWillResignActiveNotice);
    EXPECT_FALSE(teacher->playing());
    EXPECT_FALSE(KeepAwake::shared().isOn());
    NoticeCenter::shared().post(Application::kDidBecomeActiveNotice);
    EXPECT_TRUE(KeepAwake::shared().isOn());
    EXPECT_TRUE(teacher->playing()) << "plays again even after the user paused";
}

TEST_F(PlaybackPaneTest, PicturesComeAsRgbWithoutASurfaceOrForOtherPixelFormats)
{
    VideoSurface::setFailsSetUpForTesting(true);
    auto fallback = make<RoPlaybackCourseVideoViewController>(sampleMedia("sync.mp4"));
    ASSERT_TRUE(opened(*fallback));
    window->setRootViewController(fallback);
    EXPECT_EQ(fallback->surface(), nullptr);
    ASSERT_NE(fallback->frameView(), nullptr);
    EXPECT_EQ(fallback->engine().decoder()->videoFrameFormat(), VideoFrameFormat::RGB);
    window->setRootViewController(nullptr);
    VideoSurface::setFailsSetUpForTesting(false);

    auto other = make<RoPlaybackCourseVideoViewController>(sampleMedia("yuv444.mp4"));
    ASSERT_TRUE(opened(*other));
    window->setRootViewController(other);
    play(*other, 0.3);
    ASSERT_NE(other->surface(), nullptr);
    ASSERT_NE(other->surface()->lastFrame(), nullptr);
    EXPECT_EQ(other->surface()->lastFrame()->format, VideoFrameFormat::RGB);
    // With video, the pictures take a double tap, then a single one.
    const auto& taps = other->surface()->tapGestures();
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_EQ(taps[0]->numberOfTaps(), 2);
    EXPECT_EQ(taps[1]->numberOfTaps(), 1);
    EXPECT_TRUE(other->surface()->isUserInteractionEnabled());
}

TEST_F(PlaybackPaneTest, AClipWithoutVideoShowsItsCoverCentredAtItsSize)
{
    auto pane = make<RoPlaybackCourseVideoViewController>(sampleMedia("cover.m4a"));
    ASSERT_TRUE(opened(*pane));
    window->setRootViewController(pane);
    play(*pane, 0.3);
    auto* picture = dynamic_cast<VideoSurface*>(pane->frameView());
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->picture(), nullptr);
    // A blue 48 x 48 JPEG.
    EXPECT_EQ(picture->picture()->width(), 48);
    EXPECT_LT(picture->picture()->rgb()[0], 60);
    EXPECT_GT(picture->picture()->rgb()[2], 200);
    const Rect bounds = picture->bounds();
    EXPECT_EQ(picture->pictureRect(), Rect({(bounds.width - 48) / 2, (bounds.height - 48) / 2, 48, 48}));
    RecordingPainter painter;
    picture->draw(painter, bounds);
    bool drawn = false;
    for (const std::string& line : painter.lines())
        if (line.rfind("pixels rgb24 48x48", 0) == 0) drawn = true;
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(picture->tapGestures().empty()) << "no taps to tell without video";
}

TEST_F(PlaybackPaneTest, TheSurfaceFitsOrFillsTheViewWithItsPicture)
{
    MediaDecoder decoder;
    ASSERT_TRUE(decoder.openFile(sampleMedia("solid-64x32.mp4")));
    auto frames = decoder.decodeFrames(0);
    ASSERT_FALSE(frames.empty());
    auto surface = VideoSurface::create({0, 0, 320, 240}, 64, 32);
    ASSERT_NE(surface, nullptr);
    surface->render(std::static_pointer_cast<VideoFrame>(frames.front()));
    struct Case {
        ContentMode mode;
        Rect rect;
        std::string pixels;   // filled, only the columns in view are drawn
    };
    for (const Case& c : std::vector<Case>{{ContentMode::AspectFit, {0, 40, 320, 160}, "pixels rgb24 64x32"},
                                           {ContentMode::AspectFill, {-80, 0, 480, 240}, "pixels rgb24 44x32"}}) {
        surface->setContentMode(c.mode);
        EXPECT_EQ(surface->pictureRect(), c.rect);
        RecordingPainter painter;
        surface->draw(painter, surface->bounds());
        bool drawn = false;
        for (const std::string& line : painter.lines())
            if (line.rfind(c.pixels, 0) == 0) drawn = true;
        EXPECT_TRUE(drawn) << c.pixels;
    }
}

TEST_F(PlaybackPaneTest, ASecondMemoryWarningInOnePlaybackEndsItWithAnAlert)
{
    auto pane = make<RoPlaybackCoursewareViewController>(sampleMedia("sync.mp4"), false);
    ASSERT_TRUE(opened(*pane));
    window->setRootViewController(pane);
    play(*pane, 0.3);
    MemoryWarning::raise();
    EXPECT_TRUE(pane->playing());
    EXPECT_TRUE(AlertView::shownAlerts().empty());
    MemoryWarning::raise();
    EXPECT_FALSE(pane->playing());
    ASSERT_NE(AlertView::topAlert(), nullptr);
    EXPECT_EQ(AlertView::topAlert()->title(), "Failure");
    EXPECT_EQ(AlertView::topAlert()->message(), "Out of memory");
    EXPECT_EQ(AlertView::topAlert()->buttonTitles(), std::vector<std::string>{"Close"});
    pane->play();
    EXPECT_FALSE(pane->playing());
}

// A server that ignores ranges cannot give the pictures before an index at the end again: the
// media opens, but not one picture or sound decodes.
TEST_F(PlaybackPaneTest, MediaThatNeverDecodesSpinsWithinTheBufferingTimeThenFailsAsAnOpenAtFifteenSeconds)
{
    RangeFaultServer server(sampleMedia("index-last.mp4"), RangeFaultServer::Fault::IgnoresRanges);
    auto pane = make<RoPlaybackCourseVideoViewController>(server.url());
    window->setRootViewController(pane);
    ASSERT_TRUE(opened(*pane));
    ASSERT_TRUE(pane->engine().hasDecoder());
    const double openedAt = now();
    EXPECT_FALSE(spinning(*pane));
    // Network media's buffering time: 2 s.
    EXPECT_TRUE(playUntil(*pane, 2.0, [&] { return spinning(*pane); }));
    playTo(*pane, openedAt + 14.9);
    EXPECT_TRUE(spinning(*pane));
    EXPECT_TRUE(AlertView::shownAlerts().empty());
    playTo(*pane, openedAt + 15.1);
    ASSERT_EQ(AlertView::shownAlerts().size(), 1u);
    AlertView* alert = AlertView::topAlert();
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "教室视频不存在！");
    EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"确定"});
    EXPECT_FALSE(spinning(*pane));
    EXPECT_FALSE(pane->playing());
    pane->play();
    EXPECT_FALSE(pane->playing());
}

// The watch counts only the time a pane asks for its media: one paused before its first picture
// (its read held up meanwhile), and one opened but not yet on screen, 16 s each, then play.
TEST_F(PlaybackPaneTest, APanePausedOrNotYetShownPastFifteenSecondsPlaysAfterwardsWithoutAlert)
{
    for (bool shownFirst : {true, false}) {
        SCOPED_TRACE(shownFirst ? "paused" : "not yet shown");
        AlertView::dismissAll();
        const std::string path = served("sync-silent.mp4");
        if (shownFirst) sim->script("files/media/sync-silent.mp4", schoolsim::SimScript::partialThenStall(3000));
        auto pane = make<RoPlaybackCourseVideoViewController>(path);
        if (shownFirst) window->setRootViewController(pane);
        ASSERT_TRUE(opened(*pane));
        ASSERT_TRUE(pane->engine().hasDecoder());
        if (shownFirst) {
            ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return sim->stalledCount() >= 1; }));
            // Before its first picture: pictures show on the clock's ticks, and it has not moved
            // (the decoding side may meanwhile have decoded what the part held).
            ASSERT_FALSE(pane->surface() && pane->surface()->lastFrame());
            pane->pause();
        }
        advance(16);
        sim->releaseStalls();
        if (shownFirst) pane->play();
        else window->setRootViewController(pane);
        EXPECT_TRUE(playUntil(*pane, 5, [&] { return pane->surface() && pane->surface()->lastFrame(); }));
        EXPECT_TRUE(pane->playing());
        EXPECT_TRUE(AlertView::shownAlerts().empty());
        window->setRootViewController(nullptr);
        sim->clearScripts();
    }
}

// A server that sends its headers and then nothing: the open never ends by itself; 15 s of the
// pane on screen from the open's start, it fails as a failed open does.
TEST_F(PlaybackPaneTest, AnOpenThatNeverEndsFailsWithTheAlertFifteenSecondsFromItsStart)
{
    const std::string path = served("sync.mp4");
    sim->script("files/media/sync.mp4", schoolsim::SimScript::partialThenStall(0));
    const double start = now();
    auto pane = make<RoPlaybackCourseVideoViewController>(path);
    window->setRootViewController(pane);
    ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return sim->stalledCount() >= 1; }));
    advance(14.9);
    EXPECT_TRUE(pane->engine().opening());
    EXPECT_TRUE(AlertView::shownAlerts().empty());
    advance(start + 15.1 - now());
    ASSERT_TRUE(opened(*pane));
    EXPECT_FALSE(pane->engine().hasDecoder());
    ASSERT_EQ(AlertView::shownAlerts().size(), 1u);
    EXPECT_EQ(AlertView::topAlert()->message(), "教室视频不存在！");
    EXPECT_FALSE(spinning(*pane));
}

// A server that sends an interim answer (103) before each reply, which the http layer takes for the
// reply: the open fails within a few requests (a dropped transfer it cannot take up at its byte is
// not asked for again and again) and the pane shows the failed open's alert.
TEST_F(PlaybackPaneTest, AServerOfInterimAnswersEndsInTheAlertWithinAFewRequests)
{
    constexpr int kMostRequests = 8;
    RangeFaultServer server(sampleMedia("lesson-teacher.mp4"), RangeFaultServer::Fault::InterimAnswers);
    const double start = now();
    auto pane = make<RoPlaybackCourseVideoViewController>(server.url());
    window->setRootViewController(pane);
    // The open ends by itself, or is still asking when the requests have passed the bound.
    RunLoop::main().pumpUntil([&] { return !pane->engine().opening() || server.requests() > kMostRequests; });
    if (pane->engine().opening()) advance(start + 15.1 - now());
    ASSERT_TRUE(opened(*pane));
    EXPECT_LE(server.requests(), kMostRequests);
    EXPECT_FALSE(pane->engine().hasDecoder());
    ASSERT_EQ(AlertView::shownAlerts().size(), 1u);
    EXPECT_EQ(AlertView::topAlert()->message(), "教室视频不存在！");
    EXPECT_FALSE(spinning(*pane));
}

// A server that sends the file's start for every later range: a fast-start clip plays until the
// slider sends the reader back, then nothing more decodes.
TEST_F(PlaybackPaneTest, PicturesThatStopComingAfterASeekSpinWithinTheBufferingTimeWithoutAnAlert)
{
    RangeFaultServer server(sampleMedia("lesson-teacher.mp4"), RangeFaultServer::Fault::WrongRangeBytes);
    auto pane = make<RoPlaybackCourseVideoViewController>(server.url());
    window->setRootViewController(pane);
    ASSERT_TRUE(opened(*pane));
    const double openedAt = now();
    play(*pane, 3);
    ASSERT_NE(pane->surface(), nullptr);
    ASSERT_NE(pane->surface()->lastFrame(), nullptr);
    EXPECT_FALSE(spinning(*pane));
    pane->setMoviePosition(0.5);
    EXPECT_TRUE(playUntil(*pane, 2.0, [&] { return spinning(*pane); }));
    EXPECT_GT(server.laterRanges(), 0);
    // It had pictures: it waits, and is not taken for media that cannot play.
    playTo(*pane, openedAt + 16);
    EXPECT_TRUE(spinning(*pane));
    EXPECT_TRUE(AlertView::shownAlerts().empty());
}

// A pane its screen pauses and lets go while the pane's reading waits on a server that has stopped
// sending (its view taken out first, so it never hears that it disappears): the read ends with the
// pane at once, not at the read's time-out, and its connection to the server closes. The clock
// stands still; the real-time guard lies well below that time-out.
TEST_F(PlaybackPaneTest, APaneLetGoWhileItsReadWaitsOnTheServerEndsAtOnceWithItsConnection)
{
    const std::string clip = "lesson-teacher.mp4";
    std::ifstream file(sampleMedia(clip), std::ios::binary | std::ios::ate);
    const size_t size = static_cast<size_t>(file.tellg());
    const std::string path = served(clip);
    sim->script("files/media/" + clip, schoolsim::SimScript::partialThenStall(size * 5 / 100));
    auto screen = platform::make<ViewController>();
    window->setRootViewController(screen);
    auto pane = make<RoPlaybackCourseVideoViewController>(path);
    screen->view()->addSubview(pane->view()->sharedView());
    screen->addChild(pane);
    ASSERT_TRUE(opened(*pane));
    ASSERT_TRUE(pane->engine().hasDecoder());
    ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return pane->engine().decoder()->stalledInRead(); }))
        << "the read waits on the server";
    const auto port = static_cast<uint16_t>(sim->port());
    ASSERT_FALSE(socketsOnPort(port, true).empty());

    std::weak_ptr<PlayerEngine> engine = pane->engine().weak_from_this();
    pane->pause();
    pane->view()->removeFromSuperview();
    pane->removeFromParent();
    pane.reset();
    EXPECT_TRUE(RunLoop::main().pumpUntil([&] { return engine.expired() && socketsOnPort(port, true).empty(); },
                                          std::chrono::seconds(5)))
        << "the engine and its connection ended";
    sim->releaseStalls();
}

}  // namespace
