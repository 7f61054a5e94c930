/*
 * Tests the screen for publishing a lesson note. A note is built from held voice recordings,
 * picked photos and typed text, and is sent to the publish path. Before each test, PublishHarness
 * installs a silent audio device, signs in as a teacher and shows a PublishMediaBoard for one
 * lesson. On teardown it drops the board before resetting the shared audio output and session.
 * hold() drives recording: it switches to voice mode when needed, then presses, waits and releases
 * the hold button. The tests cover rounding of recording lengths, file contents and field order,
 * the nine-photo limit, refusal of empty notes, microphone failures, double submits, and notes
 * left mid-upload. They also check that whatever a damaged data folder leaves at the recording
 * path is neither played nor sent.
 */
#include "timetable/ClassDetailTestSupport.h"

#include "SimScript.h"
#include "platform/base/FileIo.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/Value.h"
#include "platform/media/audio/AudioMixer.h"
#include "platform/media/audio/AudioOutput.h"
#include "platform/media/audio/AudioSession.h"
#include "platform/media/audio/NullAudioDevice.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/gfx/PixelImage.h"
#include "platform/ui/PixelImageView.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/ViewQuery.h"
#include "timetable/PublishMediaBoard.h"

#include <filesystem>
#include "support/HostileCacheEntries.h"
#include "support/PeakMemory.h"

using namespace platform;
namespace fs = std::filesystem;
using namespace detail_test;

namespace {

constexpr const char* kPictureUploadPath = "app/common/upload_pic.action";

// Names are kept in the order they were sent, so a test can check the exact sequence of fields.
std::vector<std::string> names(const schoolsim::SimFields& fields)
{
    std::vector<std::string> out;
    for (const auto& [name, value] : fields) out.push_back(name);
    return out;
}

PixelImageRef photo(int width)
{
    // The height is half the width, with 3 bytes per pixel all set to 90. For example, photo(1280)
    // is 1280×640 and holds 2,457,600 bytes.
    return std::make_shared<PixelImage>(width, width / 2, std::vector<uint8_t>(size_t(width) * (width / 2) * 3, 90));
}

class PublishHarness : public DetailHarness {
protected:
    void SetUp() override
    {
        DetailHarness::SetUp();
        // At this device's rate, a 1.5 s hold comes to 12,000 samples, as the AMR test below
        // expects.
        device = std::make_shared<NullAudioDevice>(8000, 1);
        AudioMixer::shared().setDevice(device);
        AudioSession::shared().reset();
        signIn(true);
        writer = make<PublishMediaBoard>();
        writer->setDictCourse(lessonNo(1));
        showScreen(writer);
        Window::layoutAll();
    }
    void TearDown() override
    {
        // The board is released first so that none of its playback or recording outlives the audio
        // singletons being reset.
        writer.reset();
        AudioOutput::shared().reset();
        AudioSession::shared().reset();
        DetailHarness::TearDown();
    }

    // The hold button's title is a label inside it.
    View& holdButton() { return *ViewQuery::findText("按住说话"); }
    Point centreOf(View& view) { return view.convertPoint({view.width() / 2, view.height() / 2}, nullptr); }

    // Voice mode on, then a hold of the button for the milliseconds, released inside or not.
    void hold(int milliseconds, bool inside = true)
    {
        // CHANGE is sent only when voice mode is off, so repeated holds do not switch the mode
        // back.
        if (!writer->isVoice()) writer->sendUISignal(PublishMediaBoard::CHANGE());
        // Advancing by zero lets the mode change lay out the hold button before its centre is
        // measured.
        advance(0);
        Point at = centreOf(holdButton());
        UserInput::press(at);
        // Milliseconds become seconds of simulated time; 1500 becomes 1.5.
        advance(milliseconds / 1000.0);
        if (inside) {
            UserInput::release(at);
        } else {
            // The finger is dragged 300 points below the button before release, so the release
            // lands outside it.
            UserInput::move({at.x, at.y + 300});
            UserInput::release({at.x, at.y + 300});
        }
    }

    // A voice attached, then what a damaged data folder may hold in place of its file (the good
    // one past the ceiling made from its recording).
    std::vector<HostileCacheEntry> entriesAfterARecording()
    {
        hold(1500);
        EXPECT_TRUE(writer->haseVoice());
        const std::optional<std::string> whole = FileIo::read(PublishMediaBoard::getVoicePath());
        EXPECT_TRUE(whole.has_value());
        // The real recording's bytes and the size ceiling go to the helper, which builds entries
        // from them. value_or("") lets the run continue when the read failed, since that failure
        // is already reported above.
        return hostileDataFolderEntries(PublishMediaBoard::kMaxRecordingBytes, whole.value_or(""), '\0');
    }

    void pick(int width)
    {
        writer->imagePickerDidFinishPicking(*make<ImagePicker>(), photo(width));
    }

    std::shared_ptr<NullAudioDevice> device;
    std::shared_ptr<PublishMediaBoard> writer;
};

TEST_F(PublishHarness, HoldsAttachAVoiceOfWholeSecondsFromHalfASecond)
{
    // Under 500 ms nothing is attached, and 500 ms attaches a 0-second voice. 1500 ms gives 1 s
    // but 1501 ms gives 2 s, so an exact half rounds down. 61600 ms gives 62 s, shown as 1'2''. A
    // release outside the button attaches nothing.
    struct Case {
        int milliseconds;
        bool inside;
        const char* shown;   // nullptr: no voice row
        int seconds;
    } cases[] = {
        {499, true, nullptr, 0},  {500, true, "0''", 0},  {1500, true, "1''", 1},
        {1501, true, "2''", 2},   {61600, true, "1'2''", 62}, {3000, false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.milliseconds);
        // Deleting first means each case starts without the previous case's voice.
        writer->sendUISignal(PublishMediaBoard::DEL_VOICE());
        hold(c.milliseconds, c.inside);
        EXPECT_EQ(writer->haseVoice(), c.shown != nullptr);
        if (c.shown) {
            EXPECT_NE(ViewQuery::findText(c.shown), nullptr);
            EXPECT_EQ(writer->recordSeconds(), c.seconds);
        }
    }
    // 75 seconds is shown as 1 minute and 15 seconds.
    EXPECT_EQ(PublishMediaBoard::voiceLengthText(75), "1'15''");
}

// The indicator plays the bundle's animation over the screen while the button is held.
TEST_F(PublishHarness, TheRecordingIndicatorShowsWhileTheButtonIsHeld)
{
    writer->sendUISignal(PublishMediaBoard::CHANGE());
    advance(0);
    Point at = centreOf(holdButton());
    UserInput::press(at);
    // The first PixelImageView found after the press is taken to be the indicator.
    auto* indicator = dynamic_cast<PixelImageView*>(ViewQuery::findClass("PixelImageView"));
    ASSERT_NE(indicator, nullptr);
    EXPECT_FALSE(indicator->isHidden());
    EXPECT_EQ(indicator->frame(), (Rect{80, 10, 160, 160}));
    EXPECT_GT(indicator->animationFrames().size(), 1u);
    EXPECT_TRUE(indicator->isAnimating());
    EXPECT_DOUBLE_EQ(indicator->animationDuration(), 1.0);   // four frames of 25 hundredths
    const PixelImageRef first = indicator->currentPixels();
    advance(0.25);
    // After a quarter second the animation has moved on to another frame.
    EXPECT_NE(indicator->currentPixels(), first);
    // Holding past a further second makes the recording long enough to attach.
    advance(1);
    UserInput::release(at);
    EXPECT_TRUE(indicator->isHidden());
    EXPECT_TRUE(writer->haseVoice());
}

TEST_F(PublishHarness, AVoiceNoteSendsItsFieldsInOrderWithTheAmrFile)
{
    hold(1500);
    reply(PublishMediaBoard::kPublishPath, ok());
    writer->sendUISignal(PublishMediaBoard::DONE());
    ASSERT_TRUE(waitForRequestsTo(PublishMediaBoard::kPublishPath, 1));
    auto request = requestsTo(PublishMediaBoard::kPublishPath).at(0);
    // The whole sequence is compared, so no picIds field appears on a note without photos.
    EXPECT_EQ(names(request.fields), (std::vector<std::string>{"id", "courseId", "courseSchedId", "content", "voiceTime"}));
    EXPECT_EQ(fieldOf(request, "courseId"), "31");
    EXPECT_EQ(fieldOf(request, "courseSchedId"), "101");
    EXPECT_EQ(fieldOf(request, "content"), "");
    EXPECT_EQ(fieldOf(request, "voiceTime"), "1");
    ASSERT_EQ(request.files.size(), 1u);
    const std::string& amr = request.files[0].bytes;
    // 12,000 samples and the edit count: 75 frames of 160 samples (the last one padded).
    ASSERT_EQ(amr.size(), 6u + 75 * 32);
    EXPECT_EQ(amr.substr(0, 6), "#!AMR\n");
    // All 75 frames must start with the same byte as the first.
    for (size_t frame = 0; frame < 75; ++frame) EXPECT_EQ(static_cast<unsigned char>(amr[6 + frame * 32]), 0x3C);
    EXPECT_TRUE(pumpUntil([&] { return tipText() == "发布成功"; }));
}

// What a damaged data folder holds where the recording is kept is no recording: never read
// whole nor waited on, it neither plays nor goes with the note, which is sent without a voice.
TEST_F(PublishHarness, ARecordingThatIsNoPlainFileOrPastItsCeilingNeitherPlaysNorIsSent)
{
    const std::string path = PublishMediaBoard::getVoicePath();
    size_t sent = 0;
    for (const HostileCacheEntry& entry : entriesAfterARecording()) {
        SCOPED_TRACE(entry.what);
        ASSERT_TRUE(entry.make(path));
        startPeakAfresh();
        const long before = processResidentBytes();
        // Counted, not read off the device: a sound an earlier test left keeps its playback open.
        const size_t sounding = AudioMixer::shared().playing();
        writer->sendUISignal(PublishMediaBoard::PLAY());
        // The count of playing sounds is unchanged, which shows PLAY started nothing.
        EXPECT_EQ(AudioMixer::shared().playing(), sounding);
        reply(PublishMediaBoard::kPublishPath, ok());
        writer->sendUISignal(PublishMediaBoard::DONE());
        // Requests pile up across entries, so each entry waits for one more than the last.
        ASSERT_TRUE(waitForRequestsTo(PublishMediaBoard::kPublishPath, ++sent));
        if (kMemoryBoundsChecked) {
            // The process's peak memory may grow by no more than the recording ceiling, and this
            // is checked only where memory bounds are measured.
            EXPECT_LE(processPeakBytes() - before, static_cast<long>(PublishMediaBoard::kMaxRecordingBytes));
        }
        auto request = requestsTo(PublishMediaBoard::kPublishPath).back();
        EXPECT_TRUE(request.files.empty());
        EXPECT_EQ(fieldOf(request, "voiceTime"), "<none>");
        // Pumping and advancing lets this reply's handling and any timed messages finish before
        // the next entry.
        pumpFor();
        advance(2);
    }
}

// A recording is written anew wherever such a thing stands: never through a link or into a
// FIFO; what is no plain file is set aside, and the new recording goes with the note.
TEST_F(PublishHarness, ARecordingMadeWhereSuchAThingStandsIsWrittenAnewAndSent)
{
    const std::string path = PublishMediaBoard::getVoicePath();
    size_t sent = 0;
    for (const HostileCacheEntry& entry : entriesAfterARecording()) {
        SCOPED_TRACE(entry.what);
        // Deleting the voice before planting the entry makes the next hold record afresh.
        writer->sendUISignal(PublishMediaBoard::DEL_VOICE());
        ASSERT_TRUE(entry.make(path));
        hold(1500);
        ASSERT_TRUE(writer->haseVoice());
        // symlink_status does not follow links, so a link left at the path fails this check even
        // when it points to a plain file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        reply(PublishMediaBoard::kPublishPath, ok());
        writer->sendUISignal(PublishMediaBoard::DONE());
        ASSERT_TRUE(waitForRequestsTo(PublishMediaBoard::kPublishPath, ++sent));
        auto request = requestsTo(PublishMediaBoard::kPublishPath).back();
        EXPECT_EQ(request.files.size(), 1u);
        EXPECT_EQ(fieldOf(request, "voiceTime"), "1");
        pumpFor();
        advance(2);
    }
}

TEST_F(PublishHarness, PhotosAreUploadedSixHundredFortyWideAndTheirIdsJoined)
{
    // The three upload replies are used in order by the three picks, which is why the ids join as
    // "a,b,c".
    for (const char* id : {"a", "b", "c"})
        reply(kPictureUploadPath, ok(Value::dict({{"id", id}, {"url", "http://127.0.0.1:1/p.jpg"}})));
    reply(PublishMediaBoard::kPublishPath, ok());
    pick(1280);
    pick(640);
    // Widths of 1280 and 640 both end up 640 wide, with 1280 halved to 640×320; the 200-wide photo
    // is not checked.
    pick(200);
    ASSERT_EQ(writer->arrayImages().size(), 3u);
    EXPECT_EQ(writer->arrayImages()[0]->width(), 640);
    EXPECT_EQ(writer->arrayImages()[0]->height(), 320);
    EXPECT_EQ(writer->arrayImages()[1]->width(), 640);
    type(*ViewQuery::findClass("SignalTextField"), "  看图 ");
    writer->sendUISignal(PublishMediaBoard::DONE());
    ASSERT_TRUE(waitForRequestsTo(PublishMediaBoard::kPublishPath, 1));
    auto request = requestsTo(PublishMediaBoard::kPublishPath).at(0);
    EXPECT_EQ(fieldOf(request, "picIds"), "a,b,c");
    // The leading and trailing spaces are sent exactly as typed.
    EXPECT_EQ(fieldOf(request, "content"), "  看图 ");
    EXPECT_TRUE(request.files.empty());
    EXPECT_EQ(fieldOf(request, "voiceTime"), "<none>");
}

TEST_F(PublishHarness, NinePhotosRefuseAnotherAndADeleteRenumbersTheBadges)
{
    // Widths 100 to 108 mark each photo's position, so the one at index 1 after a delete can be
    // identified.
    for (int i = 0; i < 9; ++i) pick(100 + i);
    writer->sendUISignal(PublishMediaBoard::ADD());
    EXPECT_EQ(tipText(), "您最多可以同时上传9张照片");
    EXPECT_EQ(ViewQuery::findText("从相册选择"), nullptr);
    advance(2);
    // Deleting the second of the first three.
    tap(*writer->view()->viewWithTag(PublishMediaBoard::kPhotoTag + 1));
    ASSERT_EQ(writer->arrayImages().size(), 8u);
    EXPECT_EQ(writer->arrayImages()[1]->width(), 102);
    // Badge tags are renumbered to 0–7, and tag 8 is gone.
    EXPECT_NE(writer->view()->viewWithTag(PublishMediaBoard::kPhotoTag + 7), nullptr);
    EXPECT_EQ(writer->view()->viewWithTag(PublishMediaBoard::kPhotoTag + 8), nullptr);
    writer->sendUISignal(PublishMediaBoard::ADD());
    EXPECT_NE(ViewQuery::findText("从相册选择"), nullptr);
}

TEST_F(PublishHarness, NoTextAndNoVoiceIsRefusedAndADeletedVoiceNoLongerCounts)
{
    // Text made only of whitespace counts as no text.
    type(*ViewQuery::findClass("SignalTextField"), " \t ");
    writer->sendUISignal(PublishMediaBoard::DONE());
    EXPECT_EQ(alertMessage(), "请输入笔记说明或者录音");
    pressAlertButton("确定");
    hold(1000);
    writer->sendUISignal(PublishMediaBoard::DEL_VOICE());
    // Deleting the voice leaves voice mode on but removes the recording, so the note is still
    // refused.
    EXPECT_TRUE(writer->isVoice());
    writer->sendUISignal(PublishMediaBoard::DONE());
    EXPECT_EQ(alertMessage(), "请输入笔记说明或者录音");
    pumpFor();
    EXPECT_TRUE(requestsTo(PublishMediaBoard::kPublishPath).empty());
}

TEST_F(PublishHarness, ACaptureThatFailsAttachesNothingAndARefusedMicrophoneAlertsAtEachPress)
{
    hold(1000);
    writer->sendUISignal(PublishMediaBoard::DEL_VOICE());
    // A failed capture must not bring back the file of the recording deleted just before.
    device->setCaptureFails(true);
    hold(1000);
    EXPECT_FALSE(writer->haseVoice()) << "never the earlier, deleted recording";
    device->setCaptureFails(false);

    AudioSession::setMicrophoneGranted(false);
    writer->sendUISignal(PublishMediaBoard::CHANGE());
    writer->sendUISignal(PublishMediaBoard::CHANGE());
    advance(0);
    // The alert shows on each press, not only the first.
    for (int press = 0; press < 2; ++press) {
        hold(1000);
        EXPECT_EQ(alertMessage(), "Velmora需要访问您的麦克风。\n请启用麦克风-设置/隐私/麦克风");
        EXPECT_FALSE(writer->haseVoice());
        pressAlertButton("确定");
    }
    AudioSession::setMicrophoneGranted(true);
}

TEST_F(PublishHarness, ASecondDoneWaitsForTheRequestAndAnyEndFreesIt)
{
    type(*ViewQuery::findClass("SignalTextField"), "笔记");
    // Each way a note request can end without success.
    std::function<void()> cases[] = {
        [&] { reply(PublishMediaBoard::kPublishPath, status(2)); },
        [&] { reply(PublishMediaBoard::kPublishPath, status(1, "不行")); },
        [&] { replyStatus(PublishMediaBoard::kPublishPath, 500); },
    };
    size_t sent = 0;
    for (auto& c : cases) {
        c();
        writer->sendUISignal(PublishMediaBoard::DONE());
        // A second DONE while the first is in flight must not send another request, as the count
        // after pumping shows.
        writer->sendUISignal(PublishMediaBoard::DONE());
        ++sent;
        ASSERT_TRUE(waitForRequestsTo(PublishMediaBoard::kPublishPath, sent));
        pumpFor();
        EXPECT_EQ(requestsTo(PublishMediaBoard::kPublishPath).size(), sent);
        // Only some of these endings raise an alert.
        if (!alertMessage().empty()) pressAlertButton("确定");
        advance(2);
    }
    // A later DONE still sends a request, which shows every failed ending released the pending
    // state.
    reply(PublishMediaBoard::kPublishPath, ok());
    writer->sendUISignal(PublishMediaBoard::DONE());
    EXPECT_TRUE(waitForRequestsTo(PublishMediaBoard::kPublishPath, sent + 1));
}

// A writer left while its photo is on its way still sends its note once the photo is stored,
// and the note's reply is handled without closing or covering the screen now in front.
TEST_F(PublishHarness, ANoteLeftDuringItsPhotoUploadStillArrivesAndLeavesTheScreenInFront)
{
    struct Case {
        const char* what;
        std::function<void()> answerTheNote;
        const char* tip;
        const char* alert;
    };
    const Case cases[] = {
        {"published", [&] { reply(PublishMediaBoard::kPublishPath, ok()); }, "发布成功", ""},
        {"refused", [&] { reply(PublishMediaBoard::kPublishPath, status(1, "不行")); }, "不行", ""},
        {"failed", [&] { dropConnection(PublishMediaBoard::kPublishPath); }, "", "网络不给力，请检查网络"},
    };
    // The stack that has the harness's writer on top.
    BoardStack* stack = topStack();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim().http().clearScripts();
        // Clearing scripts and requests makes each case's note the first request to the publish
        // path.
        sim().http().clearRequests();
        const auto uploaded = JsonCodec::serialize(ok(Value::dict({{"id", "p7"}, {"url", "http://127.0.0.1:1/p7.jpg"}})));
        // The first upload is held back until releaseStalls, so the board can be left while its
        // photo is still on its way.
        sim().http().script(kPictureUploadPath, schoolsim::SimScript::replyWith(schoolsim::SimReply::json(uploaded)).stallFirst());
        c.answerTheNote();

        auto leaving = make<PublishMediaBoard>();
        leaving->setDictCourse(lessonNo(2));
        stack->push(leaving, false);
        Window::layoutAll();
        leaving->imagePickerDidFinishPicking(*make<ImagePicker>(), photo(200));
        type(*ViewQuery::findClass(*leaving->view(), "SignalTextField"), "离开前写的");
        leaving->sendUISignal(PublishMediaBoard::DONE());
        ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 1; }));

        stack->pop(false);
        // After the pop, the local shared pointer is the last one held here. The weak pointer then
        // shows when the board is freed.
        std::weak_ptr<PublishMediaBoard> left = leaving;
        leaving.reset();
        // Releasing the stall lets the upload reply arrive, after which the note is sent.
        sim().http().releaseStalls();
        ASSERT_TRUE(waitForRequestsTo(PublishMediaBoard::kPublishPath, 1));
        auto note = requestsTo(PublishMediaBoard::kPublishPath).at(0);
        EXPECT_EQ(fieldOf(note, "picIds"), "p7");
        // This differs from the 101 sent for the harness's own writer, so the note carries the
        // left board's lesson.
        EXPECT_EQ(fieldOf(note, "courseSchedId"), "102");
        EXPECT_EQ(fieldOf(note, "content"), "离开前写的");

        // The board is freed only once the note's reply has been handled.
        ASSERT_TRUE(pumpUntil([&] { return left.expired(); }));
        EXPECT_EQ(tipText(), c.tip);
        EXPECT_EQ(alertMessage(), c.alert);
        // The harness's writer stays on top, and the stack still holds only it.
        EXPECT_EQ(stack->topViewController(), writer.get());
        EXPECT_EQ(stack->viewControllers().size(), 1u);
        if (shownAlert()) pressAlertButton("确定");
        advance(2);
    }
}

}  // namespace
