#include "support/AppHarness.h"

#include "BuildPaths.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "SimScript.h"

#include "platform/media/AmrCodec.h"
#include "platform/base/FileIo.h"
#include "platform/base/KeyFileCache.h"
#include "platform/base/NoticeCenter.h"
#include "platform/base/Value.h"
#include "platform/media/AudioMixer.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/AudioSession.h"
#include "platform/media/NullAudioDevice.h"
#include "platform/media/PcmAudio.h"
#include "platform/media/WaveFile.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "timetable/VoiceView.h"

#include <algorithm>
#include <cmath>

using namespace platform;

namespace {

const std::string kClip = std::string(SCHOOL_SIM_GENERATED_DIR) + "/voice/clip-5s.amr";
constexpr const char* kClipPath = "files/voice/a1b2.amr";

bool silent(const std::vector<float>& samples)
{
    return std::all_of(samples.begin(), samples.end(), [](float s) { return s == 0.0f; });
}

class VoiceViewTest : public AppHarness {
protected:
    void boot() override { ScreenHarness::boot(); }
    void SetUp() override
    {
        AppHarness::SetUp();
        device = std::make_shared<NullAudioDevice>(8000, 1);
        AudioMixer::shared().setDevice(device);
        AudioSession::shared().reset();
        screen = make<ViewController>();
        showScreen(screen);
        clip = FileIo::read(kClip).value_or("");
        ASSERT_FALSE(clip.empty());
    }
    void TearDown() override
    {
        screen.reset();
        AudioOutput::shared().reset();
        AudioSession::shared().reset();
        AppHarness::TearDown();
    }

    VoiceView& addVoice(const Value& note, double y = 100)
    {
        auto voice = make<VoiceView>(Rect{10, y, 300, 32});
        screen->view()->addSubview(voice);
        voice->loadData(note);
        return *voice;
    }
    Value note(const std::string& path = kClipPath, Value seconds = Value(5))
    {
        Value n = Value::dict({{"id", 1}, {"voiceRecordUrl", schoolUrl() + path}});
        if (!seconds.isAbsent()) n.set("voiceRecordTime", seconds);
        return n;
    }
    void serveClip(const std::string& path = kClipPath)
    {
        sim().http().script(path, schoolsim::SimScript::replyWith(schoolsim::SimReply::text(clip, "audio/amr")));
    }
    // A tap on the bubble, on its left part (the label lies beside it).
    void tapBubble(VoiceView& voice)
    {
        Window::layoutAll();
        Rect f = voice.screenFrame();
        tap(Point{f.x + 20, f.y + 15});
    }
    bool playing(VoiceView& voice) const
    {
        return voice.isPlay() && !voice.imgPlay()->isHidden() && voice.imgPlay()->isAnimating() &&
               voice.imgStop()->isHidden();
    }
    bool idle(VoiceView& voice) const
    {
        return !voice.isPlay() && voice.imgPlay()->isHidden() && !voice.imgStop()->isHidden();
    }

    std::shared_ptr<NullAudioDevice> device;
    std::shared_ptr<ViewController> screen;
    std::string clip;
};

TEST_F(VoiceViewTest, AClipIsFetchedOnceKeptUnderItsFileNameAndPlayedDecoded)
{
    serveClip();
    VoiceView& voice = addVoice(note());
    EXPECT_EQ(voice.timeLabel()->text(), "5s");
    tapBubble(voice);
    EXPECT_TRUE(playing(voice));
    EXPECT_EQ(requestsTo(kClipPath).size(), 1u);
    EXPECT_EQ(KeyFileCache::shared().get("a1b2.amr"), clip);

    // The device gets the decoded samples (both compared from their first sound on).
    std::optional<std::string> wav = amrDataToWavData(clip);
    ASSERT_TRUE(wav);
    std::optional<PcmAudio> pcm = WaveFile::read(*wav);
    ASSERT_TRUE(pcm);
    std::vector<float> decoded;
    for (int16_t sample : pcm->samples) decoded.push_back(sample / 32768.0f);
    std::vector<float> played = device->pull(8000);
    auto loud = [](float s) { return s != 0.0f; };
    auto p = std::find_if(played.begin(), played.end(), loud);
    auto d = std::find_if(decoded.begin(), decoded.end(), loud);
    ASSERT_NE(p, played.end());
    ASSERT_NE(d, decoded.end());
    int compared = 0;
    for (; p != played.end() && d != decoded.end() && compared < 2000; ++p, ++d, ++compared)
        ASSERT_NEAR(*p, *d, 1e-3) << compared;
    EXPECT_GT(compared, 1000);

    // Another address ending in the same file name plays from the cache.
    tapBubble(voice);
    VoiceView& other = addVoice(note("files/other/a1b2.amr"), 200);
    tapBubble(other);
    EXPECT_TRUE(playing(other));
    EXPECT_TRUE(requestsTo("files/other/a1b2.amr").empty());
    EXPECT_EQ(requestsTo(kClipPath).size(), 1u);
    EXPECT_FALSE(silent(device->pull(800)));
}

TEST_F(VoiceViewTest, PlaybackEndsAfterTheStatedLengthOrASecondTap)
{
    serveClip();
    VoiceView& voice = addVoice(note());
    tapBubble(voice);
    advance(4.9);
    EXPECT_TRUE(playing(voice));
    advance(0.1);
    EXPECT_TRUE(idle(voice));

    // Two taps: stopped at the second, the sound with it.
    tapBubble(voice);
    EXPECT_FALSE(silent(device->pull(800)));
    tapBubble(voice);
    EXPECT_TRUE(idle(voice));
    EXPECT_TRUE(silent(device->pull(800)));
}

TEST_F(VoiceViewTest, AClipRestartedWithinItsLengthPlaysItsFullLength)
{
    serveClip();
    VoiceView& voice = addVoice(note());
    tapBubble(voice);
    tapBubble(voice);
    advance(3);
    tapBubble(voice);
    advance(4);   // 7 s: the first playback's stop (at 5 s) was dropped with it
    EXPECT_TRUE(playing(voice));
    advance(1);
    EXPECT_TRUE(idle(voice));
}

TEST_F(VoiceViewTest, AMissingOrZeroLengthStopsOnTheNextPass)
{
    serveClip();
    KeyFileCache::shared().set("a1b2.amr", clip);
    for (Value seconds : {Value(), Value(0), Value("0")}) {
        SCOPED_TRACE(seconds.toText());
        VoiceView& voice = addVoice(note(kClipPath, seconds));
        tapBubble(voice);
        EXPECT_TRUE(voice.isPlay());
        advance(0);
        EXPECT_TRUE(idle(voice));
        voice.removeFromSuperview();
    }
}

TEST_F(VoiceViewTest, AFailedDownloadPlaysNothingKeepsNothingAndIsAskedAgain)
{
    struct Case {
        const char* name;
        std::function<void()> fail;
    } cases[] = {
        {"404", [this] { replyStatus(kClipPath, 404); }},
        {"dropped", [this] { dropConnection(kClipPath); }},
    };
    size_t asked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.fail();
        VoiceView& voice = addVoice(note());
        tapBubble(voice);
        asked = requestsTo(kClipPath).size();
        EXPECT_GE(asked, 1u);
        EXPECT_TRUE(playing(voice));   // the playing state until the stop
        EXPECT_TRUE(silent(device->pull(800)));
        EXPECT_EQ(shownAlert(), nullptr);
        EXPECT_EQ(tipText(), "");
        EXPECT_FALSE(KeyFileCache::shared().has("a1b2.amr"));
        advance(5);
        EXPECT_TRUE(idle(voice));
        sim().http().clearScripts();
        serveClip();
        tapBubble(voice);
        EXPECT_GT(requestsTo(kClipPath).size(), asked);
        EXPECT_TRUE(KeyFileCache::shared().has("a1b2.amr"));
        tapBubble(voice);
        KeyFileCache::shared().remove("a1b2.amr");
        voice.removeFromSuperview();
    }
}

TEST_F(VoiceViewTest, StopVoiceStopsEveryClipAndReloadingKeepsTheState)
{
    KeyFileCache::shared().set("a1b2.amr", clip);
    VoiceView& first = addVoice(note());
    VoiceView& second = addVoice(note(kClipPath, Value(12)), 200);
    tapBubble(first);
    tapBubble(second);
    // A row reused for another note while playing keeps showing it plays.
    first.loadData(note(kClipPath, Value(7)));
    EXPECT_TRUE(playing(first));
    EXPECT_EQ(first.timeLabel()->text(), "7s");

    NoticeCenter::shared().post(VoiceView::kStopNotice);
    EXPECT_TRUE(idle(first));
    EXPECT_TRUE(idle(second));
    EXPECT_TRUE(silent(device->pull(800)));
    first.loadData(note());
    EXPECT_TRUE(idle(first));
}

}  // namespace
