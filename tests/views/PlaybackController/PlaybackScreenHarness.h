#pragma once

#include "support/ScreenHarness.h"
#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "core/LoginStore.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Value.h"
#include "platform/media/audio/AudioMixer.h"
#include "platform/media/audio/AudioOutput.h"
#include "platform/media/audio/NullAudioDevice.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"
#include "views/PlaybackController/RoPlaybackCourseVideoViewController.h"
#include "views/PlaybackController/RoPlaybackCourseViewController.h"
#include "views/PlaybackController/RoPlaybackCoursewareViewController.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace playback_test {

inline const char* const kUrlsPath = "app/playback/get_playback_urls.action";
inline const char* const kCountPath = "app/course/update_course_play_data.action";
inline const char* const kIndexPath = "webservices/lumo.shtml";
inline const char* const kBuffering = "正在缓冲中。。。请您耐心等待！";

// The playback screen presented over a plain root screen, its requests answered by the
// simulator (the test's replies first, the data folder after), its panes playing into a null
// audio device.
class PlaybackScreenHarness : public ScreenHarness {
protected:
    void SetUp() override
    {
        ScreenHarness::SetUp();
        device = std::make_shared<platform::NullAudioDevice>(48000, 2);
        platform::AudioMixer::shared().setDevice(device);
        platform::AudioOutput::shared().reset();
        RoPlaybackCourseVideoViewController::positionHistory().clear();
        RoPlaybackCoursewareViewController::positionHistory().clear();
        LoginStore::replaceOwnRecord(platform::Value::dict({{"id", platform::Value(7)}, {"sessionId", platform::Value("s1")}}));
        LoginStore::setSchool(platform::Value::dict({{"schoolServiceURL", platform::Value(base())}}));
        boot();
        root = platform::make<platform::ViewController>();
        showScreen(root);
    }
    void TearDown() override
    {
        if (screen && screen->presentingViewController()) screen->dismiss(false);
        platform::AudioOutput::shared().reset();
        ScreenHarness::TearDown();
    }
    std::string base() { return sim().baseUrl(); }
    std::string media(const std::string& name) { return base() + "files/media/" + name; }
    static platform::Value urls(const platform::Value& teacher, const platform::Value& courseware)
    {
        platform::Value result = platform::Value::dict({{"id", platform::Value("res-1")}});
        if (!teacher.isAbsent()) result.set("teacher_url", teacher);
        if (!courseware.isAbsent()) result.set("courseware_url", courseware);
        return platform::Value::dict({{"STATUS", platform::Value("0")}, {"result", result}});
    }
    // Both lesson videos the simulator serves.
    platform::Value lessonUrls()
    {
        return urls(platform::Value(media("lesson-teacher.mp4")), platform::Value(media("lesson-courseware.mp4")));
    }
    static platform::Value points(std::initializer_list<int> times)
    {
        platform::Value list = platform::Value::array();
        for (int t : times) list.append(platform::Value::dict({{"time", platform::Value(t)}, {"pic", platform::Value("")}}));
        return platform::Value::dict({{"STATUS", platform::Value("0")}, {"result", list}});
    }
    // Presents the screen of that type and waits until the addresses' reply was handled (and
    // the index's, when the test gives one; an absent index reply comes from the data folder).
    RoPlaybackCourseViewController& open(const std::string& type, const platform::Value& urlsReply,
                                         const platform::Value& index = platform::Value())
    {
        const size_t asked = requestsTo(kUrlsPath).size(), counted = requestsTo(kCountPath).size(),
                     indexed = requestsTo(kIndexPath).size();
        reply(kUrlsPath, urlsReply);
        if (!index.isAbsent()) reply(kIndexPath, index);
        screen = platform::make<RoPlaybackCourseViewController>();
        screen->setCourse_id("rec-1");
        screen->setSchoolServerAddress(base());
        screen->setVeServerAddress(base());
        screen->setVideoType(type);
        screen->setDic(platform::Value::dict({{"courseId", platform::Value(301)}, {"courseSchedId", platform::Value(9)}}));
        // Shown at once: the addresses' reply, however soon it comes, finds the screen on
        // screen, as a phone's network does, and its panes come on screen as they are made.
        root->present(screen, false);
        EXPECT_TRUE(waitForRequestsTo(kUrlsPath, asked + 1));
        EXPECT_TRUE(waitForRequestsTo(kCountPath, counted + 1));
        if (!index.isAbsent()) {
            EXPECT_TRUE(waitForRequestsTo(kIndexPath, indexed + 1));
        }
        return *screen;
    }
    bool dismissed() const { return screen->presentingViewController() == nullptr; }
    // The index of the marked thumbnail; -1 when none is.
    int marked() const
    {
        for (size_t i = 0; i < screen->scrollBtnArray().size(); ++i)
            if (screen->scrollBtnArray()[i].get() == screen->selectedButton()) return static_cast<int>(i);
        return -1;
    }
    PlaybackPane* teacher() const { return screen->courseVideoController(); }
    PlaybackPane* courseware() const { return screen->coursewareController(); }
    // Waits until the pane's media has opened (or failed to).
    [[nodiscard]] bool opened(PlaybackPane& pane)
    {
        return pumpUntil([&] { return !pane.engine().opening(); });
    }
    // Moves the clock in 10 ms steps, each pane's decoding settled before each step (only
    // the given pane's, when one is still opening).
    [[nodiscard]] bool playFor(double secs, PlaybackPane* only = nullptr)
    {
        for (int step = 0; step < static_cast<int>(secs * 100); ++step) {
            for (PlaybackPane* pane : {teacher(), courseware()})
                if (pane && (!only || pane == only) &&
                    !pumpUntil([&] { return pane->engine().decodeQueueSettled(); }))
                    return false;
            advance(0.01);
        }
        return true;
    }

    static bool spinning(PlaybackPane* pane)
    {
        return pane->activityIndicatorView() && pane->activityIndicatorView()->isAnimating();
    }
    // Taps that thumbnail once the pane's spinner is still (the screen takes no tap before), and
    // plays on until the pane plays again, its spinner still, after the seek the tap sends (it
    // starts a tenth of a second later); false when the clock stalled.
    [[nodiscard]] bool tapThumbnailAndLand(PlaybackPane* pane, size_t index)
    {
        for (int i = 0; i < 1000 && spinning(pane); ++i)
            if (!playFor(0.01, pane)) return false;
        tap(*screen->scrollBtnArray()[index]);
        if (!playFor(0.5, pane)) return false;
        for (int i = 0; i < 500 && (!pane->playing() || spinning(pane)); ++i)
            if (!playFor(0.01, pane)) return false;
        return true;
    }

    std::shared_ptr<platform::NullAudioDevice> device;
    std::shared_ptr<platform::ViewController> root;
    std::shared_ptr<RoPlaybackCourseViewController> screen;
};

}  // namespace playback_test
