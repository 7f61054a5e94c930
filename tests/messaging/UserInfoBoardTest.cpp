/*
 * Drives the user-info board through the messaging harness. Each test signs in as a teacher or a
 * student, rewrites the stored own record with an academy, a student number and a phone, and
 * pushes the board onto a base screen so that it can pop itself. The tests then act through the
 * board's own hooks: the picker callback, the done button, the avatar and btn. They check laid-out
 * frames, the requests the simulated server saw on the upload path, the stored record and which
 * screen is visible.
 */
#include "messaging/MessagingHarness.h"

#include "core/BaseButton.h"
#include "core/LoginStore.h"
#include "core/PostImage.h"
#include "messaging/UserInfoBoard.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/UserDefaults.h"
#include "platform/media/audio/AudioMixer.h"
#include "platform/media/audio/AudioOutput.h"
#include "platform/media/audio/NullAudioDevice.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/Label.h"
#include "platform/ui/NaviBar.h"
#include "platform/gfx/PixelImage.h"
#include "platform/ui/SignalImageView.h"
#include "platform/ui/ViewQuery.h"
#include "views/PlaybackController/PlayViewController.h"

#include <filesystem>
#include <fstream>

using namespace platform;
using namespace messaging_test;

namespace {

// The upload checks filter requests by the path PostImage itself uses, so moving that path moves
// every check with it.
constexpr const char* kUploadPath = PostImage::kUploadPath;

// Builds a uniform RGB picture at three bytes per pixel, each byte 120, so a 2000 by 1500 picture
// holds 9,000,000 bytes; the tests only look at its size after the board scales it.
PixelImageRef pickedPicture(int width, int height)
{
    // Width is widened to size_t before the multiply, so the byte count is computed in size_t
    // rather than in int.
    return std::make_shared<PixelImage>(width, height, std::vector<uint8_t>(size_t(width) * height * 3, 120));
}

}  // namespace

class UserInfoBoardTest : public MessagingHarness {
protected:
    // Signs in, then replaces the own record with fixed academy, number and phone values before
    // the board is created, so the board reads them when it builds its panel.
    UserInfoBoard& openPage(bool teacher)
    {
        signIn(teacher);
        Value record = LoginStore::ownRecord();
        record.set("academyName", "数学学院");
        record.set("studentNo", "2015001");
        record.set("phone", "13800000007");
        LoginStore::replaceOwnRecord(record);
        // The snapshot is taken after the record is replaced and before the board exists; tests
        // compare against it to show that cancelling or leaving wrote nothing.
        stored_ = UserDefaults::standard().get("userInfo").toText();
        // The page goes on top of another screen, so that it can pop itself.
        stack_ = showScreen(make<BaseBoard>());
        page_ = make<UserInfoBoard>();
        stack_->push(page_, false);
        // Layout runs here so frames read straight after opening are already settled.
        Window::layoutAll();
        return *page_;
    }
    // Calls the picker delegate directly with a fresh picker, so the board receives the picture
    // without any picker screen being shown.
    void pick(int width, int height) { page_->imagePickerDidFinishPicking(*make<ImagePicker>(), pickedPicture(width, height)); }
    void done() { tap(*page_->doneButton()); }

    std::shared_ptr<UserInfoBoard> page_;
    // Returned by showScreen; the tests only read it and tap its navigation bar.
    BoardStack* stack_ = nullptr;
    std::string stored_;
};

// Panel height per case: 42 for a teacher, with the department row alone, and 75 for a student,
// who also gets the number row. The done button sits 30 below the panel, e.g. 66 + 42 + 30 = 138
// for a teacher.
TEST_F(UserInfoBoardTest, ATeacherSeesTheDepartmentAloneAStudentBoth)
{
    struct Case {
        bool teacher;
        double panelHeight;
        bool number;
    };
    // Each pass calls openPage again, signing in afresh and replacing page_ with a new board.
    for (const Case& c : {Case{true, 42, false}, Case{false, 75, true}}) {
        SCOPED_TRACE(c.teacher);
        openPage(c.teacher);
        EXPECT_EQ(page_->infoPanel()->frame(), (Rect{0, 66, 320, c.panelHeight}));
        EXPECT_NE(ViewQuery::findText("院系"), nullptr);
        EXPECT_NE(ViewQuery::findText("数学学院"), nullptr);
        EXPECT_EQ(ViewQuery::findText("学号") != nullptr, c.number);
        EXPECT_EQ(ViewQuery::findText("2015001") != nullptr, c.number);
        if (c.teacher) {
            // Only the teacher case pins the row frame, which is relative to the panel.
            EXPECT_EQ(ViewQuery::findText("院系")->frame(), (Rect{25, 0, 200, 42}));
        }
        EXPECT_EQ(page_->labelName()->text(), "张老师");
        EXPECT_EQ(page_->doneButton()->frame().y, 66 + c.panelHeight + 30);
    }
}

TEST_F(UserInfoBoardTest, ANewAvatarIsUploadedSixHundredFortyWideAndOnlyItsAddressStored)
{
    openPage(true);
    // Done with no new picture only shows a tip; after 50 pumps no upload request may have been
    // made.
    done();
    EXPECT_EQ(tipText(), "请选择用户头像");
    pumpFor(50);
    EXPECT_TRUE(requestsTo(kUploadPath).empty());
    advance(2);

    // Tapping the avatar opens a sheet, and the album entry on it leads to the pick below.
    tap(*page_->avatar());
    tapText("从相册选择");   // the sheet
    advance(1);
    // A 2000 by 1500 pick is scaled to 640 wide with its ratio kept, so 480 high, which the
    // decoded upload confirms below.
    pick(2000, 1500);
    advance(1);
    ASSERT_NE(page_->imgTemp(), nullptr);
    EXPECT_EQ(page_->imgTemp()->width(), 640);

    Value uploaded = ok(Value::dict({{"id", "p1"}, {"url", "http://127.0.0.1:1/new.jpg"}}));
    // The first upload reply is stalled, so the second done press lands while the upload is still
    // in flight.
    sim().http().script(kUploadPath,
                        schoolsim::SimScript::replyWith(schoolsim::SimReply::json(JsonCodec::serialize(uploaded))).stallFirst());
    done();
    // A press during the upload must not start another one; the single request counted below shows
    // that.
    done();   // while the upload runs
    ASSERT_TRUE(held(kUploadPath, 1));
    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return tipText() == "更新成功"; }));
    pumpFor(50);
    auto uploads = requestsTo(kUploadPath);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].field("bisType"), "1");
    EXPECT_EQ(uploads[0].field("id"), kUserId);
    EXPECT_EQ(uploads[0].header("sessionId"), kSessionId);
    EXPECT_FALSE(uploads[0].hasField("publicOrgId"));
    ASSERT_EQ(uploads[0].files.size(), 1u);
    // The sent file bytes are written to disk and decoded again, so the test checks the image
    // actually sent rather than the board's copy.
    std::string path = dataDir() + "/upload.jpg";
    std::ofstream(path, std::ios::binary) << uploads[0].files[0].bytes;
    PixelImageRef sent = readPixelImage(path);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->width(), 640);
    EXPECT_EQ(sent->height(), 480);

    // Only picUrl may change: once the new address is copied into the snapshot, both records must
    // serialise identically.
    Value before = JsonCodec::parse(stored_), after = LoginStore::ownRecord();
    EXPECT_EQ(after["picUrl"].toText(), "http://127.0.0.1:1/new.jpg");
    before.set("picUrl", after["picUrl"]);
    EXPECT_EQ(JsonCodec::serialize(after), JsonCodec::serialize(before));
    // After success the board pops itself, leaving only the base screen on the stack.
    advance(BoardStack::kPushDuration);
    EXPECT_EQ(stack_->viewControllers().size(), 1u);
}

TEST_F(UserInfoBoardTest, AFailedUploadGivenUpCanBeSentAgain)
{
    openPage(false);
    // A 300-wide picture is narrower than 640 and keeps its size.
    pick(300, 300);
    EXPECT_EQ(page_->imgTemp()->width(), 300);
    // The first reply carries a failure status, which brings up the retry alert.
    reply(kUploadPath, status(1, "失败"));
    done();
    ASSERT_TRUE(pumpUntil([&] { return alertMessage() == PostImage::kRetryMessage; }));
    // Cancelling the retry leaves the stored record exactly as it was before.
    pressAlertButton("取消");
    EXPECT_EQ(UserDefaults::standard().get("userInfo").toText(), stored_);
    reply(kUploadPath, ok(Value::dict({{"id", "p2"}, {"url", "http://127.0.0.1:1/b.jpg"}})));
    // A second done press sends the picture again, making two uploads in all, and this time the
    // new address is stored.
    done();
    ASSERT_TRUE(pumpUntil([&] { return tipText() == "更新成功"; }));
    EXPECT_EQ(requestsTo(kUploadPath).size(), 2u);
    EXPECT_EQ(LoginStore::ownRecord()["picUrl"].toText(), "http://127.0.0.1:1/b.jpg");
}

TEST_F(UserInfoBoardTest, LeavingWithoutConfirmingKeepsTheRecord)
{
    openPage(true);
    pick(800, 600);
    // Going back through the bar's left button pops the board with no upload and no write, even
    // with a picture picked.
    tap(*stack_->naviBar()->leftButton());
    advance(BoardStack::kPushDuration);
    EXPECT_EQ(stack_->viewControllers().size(), 1u);
    pumpFor(50);
    EXPECT_TRUE(requestsTo(kUploadPath).empty());
    EXPECT_EQ(UserDefaults::standard().get("userInfo").toText(), stored_);
}

TEST_F(UserInfoBoardTest, BtnPresentsTheMovieScreenInLandscapeRightPlayingTheSampleStream)
{
    // A null device at 48 kHz stereo lets the player run without sound hardware; the shared output
    // is reset before and after the test so state does not carry over.
    AudioMixer::shared().setDevice(std::make_shared<NullAudioDevice>(48000, 2));
    AudioOutput::shared().reset();
    openPage(true);
    page_->btn();
    advance(ViewController::kPresentDuration);
    auto* player = dynamic_cast<PlayViewController*>(visibleScreen());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->contentURL(), schoolUrl() + "files/media/hls/sample.m3u8");
    EXPECT_EQ(player->supportedOrientations(), OrientationLandscapeRight);
    Window::layoutAll();
    // The screen turns to landscape width 568 as soon as the player is presented, and returns to
    // 320 once it is dismissed.
    EXPECT_EQ(MainScreen::bounds().width, 568) << "turned to landscape at once";
    ASSERT_TRUE(pumpUntil([&] { return !player->engine().opening(); }));
    ASSERT_TRUE(player->engine().hasVideo());
    const double start = player->engine().moviePosition();
    // Fifty steps of 0.01 move the clock by half a unit. Each step first waits for the decode
    // queue to settle so decoding keeps pace with the clock, and playback must then have advanced
    // by more than 0.2.
    for (int step = 0; step < 50; ++step) {
        ASSERT_TRUE(pumpUntil([&] { return player->engine().decodeQueueSettled(); }));
        advance(0.01);
    }
    EXPECT_TRUE(player->engine().playing());
    EXPECT_GT(player->engine().moviePosition(), start + 0.2);
    tap(*player->doneButton());
    advance(ViewController::kPresentDuration);
    Window::layoutAll();
    EXPECT_EQ(visibleScreen(), page_.get());
    EXPECT_EQ(MainScreen::bounds().width, 320);
    AudioOutput::shared().reset();
}
