/*
 * Drives the posting screen of one public account, id 4, through the simulated school server. Each
 * post first uploads every current photo in order to the image upload path, then sends the text
 * and the returned ids to the post path, and a success raises one "newPublicInfo" notice that the
 * fixture counts. The tests cover blank text, the nine-photo limit, the thumbnail strip after a
 * removal, refused and failed replies, retries after a failure, and the emoji picker.
 */
#include "public/PublicAccountsHarness.h"

#include "core/PostImage.h"
#include "core/FaceSelectView.h"
#include "platform/base/NoticeCenter.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SignalTextView.h"
#include "platform/ui/Window.h"
#include "public/PublishBoard.h"

#include <fstream>

using namespace platform;
using namespace public_test;

namespace {

constexpr const char* kPost = PublishBoard::kPostPath;

class PublishBoardTest : public PublicAccountsHarness {
protected:
    void SetUp() override
    {
        PublicAccountsHarness::SetUp();
        start();
        publish = make<PublishBoard>();
        // The id here is what every post sends as "publicOrgId".
        publish->setDictPublic(Value::dict({{"id", 4}, {"name", "摄影社"}}));
        push(publish);
        notices = 0;
        // Reset before observing so each test counts only its own notices; a successful post is
        // expected to raise exactly one.
        NoticeCenter::shared().addObserver(this, "newPublicInfo", [this](const Notice&) { ++notices; });
    }
    void TearDown() override
    {
        // The observer lambda captures this, so it is removed before the fixture goes away.
        NoticeCenter::shared().removeObserver(this);
        publish.reset();
        PublicAccountsHarness::TearDown();
    }
    // Photos of distinct widths, so that each upload tells which photo it was.
    void addPhotos(int count)
    {
        for (int i = 0; i < count; ++i) {
            // Widths continue from the photos already held: addPhotos(3) then addPhotos(6) gives
            // widths 100 to 108.
            const int n = int(publish->arrayImages().size());
            publish->imagePickerDidFinishPicking(*make<ImagePicker>(), picture(100 + n, 50));
        }
    }
    void post() { tapText("发 布"); }
    // Each upload's picture width: the photos were picked 100, 101, 102, ... wide.
    std::vector<int> uploadWidths()
    {
        std::vector<int> out;
        const std::string path = dataDir() + "/upload.jpg";
        for (const auto& r : requestsTo(kImageUploadPath)) {
            if (r.files.empty()) continue;
            // Each upload's first file is written out and decoded again, so the width comes from
            // the bytes actually sent; a file that does not decode counts as -1.
            std::ofstream(path, std::ios::binary | std::ios::trunc) << r.files[0].bytes;
            PixelImageRef sent = readPixelImage(path);
            out.push_back(sent ? sent->width() : -1);
        }
        return out;
    }
    std::vector<double> thumbnailXs()
    {
        std::vector<double> out;
        for (const auto& v : publish->scrollVPhoto()->subviews())
            if (v->tag() == 9527 && v->frame().width == 65) out.push_back(v->frame().x);
        return out;
    }
    std::vector<int> closeTags()
    {
        std::vector<int> out;
        for (const auto& v : publish->scrollVPhoto()->subviews())
            if (v->tag() >= 9527 && v->frame().width == 30) out.push_back(v->tag());
        return out;
    }

    std::shared_ptr<PublishBoard> publish;
    int notices = 0;
};

TEST_F(PublishBoardTest, BlanksAreNoMessageEvenWithPhotosAndATenthPhotoIsRefused)
{
    // Three photos are present, so the blank check is shown to apply even when there is something
    // to upload.
    addPhotos(3);
    // Spaces of every width and tabs; a full-width space is as blank as a plain one.
    for (const char* blank : {"  \t ", "\u3000\t\u3000"}) {
        SCOPED_TRACE(blank);
        publish->textView()->setText(blank);
        post();
        EXPECT_EQ(tipText(), "请输入您的信息");
        // Lets the tip go away before the next case, so each case's tip is its own.
        advance(3);
    }
    // Nothing may be sent after a refusal, not even the photo uploads.
    pumpFor(30);
    EXPECT_TRUE(requestsTo(kImageUploadPath).empty());
    EXPECT_TRUE(requestsTo(kPost).empty());
    advance(3);
    // 3 + 6 makes nine photos, the limit, so the next tap on the upload button is refused with a
    // tip and no picker.
    addPhotos(6);
    tapText("上传照片");
    EXPECT_EQ(tipText(), "您最多可以同时上传9张照片");
    EXPECT_EQ(dynamic_cast<ImagePicker*>(publish->presentedViewController()), nullptr);
    // Calling the picker delegate directly still appends a tenth photo, and a 1280 × 640 picture
    // is kept 640 wide.
    publish->imagePickerDidFinishPicking(*make<ImagePicker>(), picture(1280, 640));
    EXPECT_EQ(publish->arrayImages().back()->width(), 640);
}

TEST_F(PublishBoardTest, RemovingTheSecondOfFourRenumbersTheStrip)
{
    addPhotos(4);
    // Thumbnails sit 73 apart with 7 extra: 4 photos give 73 × 4 + 7 = 299.
    EXPECT_EQ(publish->scrollVPhoto()->contentSize().width, 73 * 4 + 7);
    // Tag 9528 is the second close button, so the photo 101 wide goes and 100, 102, 103 are left,
    // which is why index 1 is 102.
    tap(*publish->scrollVPhoto()->viewWithTag(9528));
    ASSERT_EQ(publish->arrayImages().size(), 3u);
    EXPECT_EQ(publish->arrayImages()[1]->width(), 102);
    EXPECT_EQ(thumbnailXs(), (std::vector<double>{5, 78, 151}));
    EXPECT_EQ(closeTags(), (std::vector<int>{9527, 9528, 9529}));
    // Three photos left: 73 × 3 + 7 = 226, and the thumbnails start again at x 5.
    EXPECT_EQ(publish->scrollVPhoto()->contentSize().width, 226);
}

TEST_F(PublishBoardTest, ThreePhotosSendTheirIdsWithTheFinalCommaAndTheTextAsTyped)
{
    addPhotos(3);
    publish->textView()->setText(" 早上好[微笑] ");
    // Replies are queued in order before the post, so the uploads get ids 31, 32, 33 and the post
    // lists them with a trailing comma.
    for (int id : {31, 32, 33}) reply(kImageUploadPath, uploaded(id));
    reply(kPost, ok());
    post();
    EXPECT_EQ(tipText(), "正在发布");
    settle(kPost, 1);
    auto uploads = requestsTo(kImageUploadPath);
    ASSERT_EQ(uploads.size(), 3u);
    for (const auto& u : uploads) EXPECT_EQ(u.field("bisType"), "3");
    EXPECT_EQ(requestsTo(kPost)[0].fields,
              (Fields{{"id", kUserId}, {"publicOrgId", "4"}, {"content", " 早上好[微笑] "}, {"picIds", "31,32,33,"}}));
    // After the success tip the screen leaves the stack.
    advance(1);
    EXPECT_NE(top(), publish.get());
    EXPECT_EQ(notices, 1);
}

TEST_F(PublishBoardTest, WithoutPhotosNoPicIdsARefusalStaysAndATransportFailureKeepsEverything)
{
    publish->textView()->setText("你好");
    // A STATUS 2 refusal shows no tip and keeps the screen.
    reply(kPost, status(2, "无"));
    post();
    settle(kPost, 1);
    EXPECT_EQ(requestsTo(kPost)[0].fields, (Fields{{"id", kUserId}, {"publicOrgId", "4"}, {"content", "你好"}}));
    EXPECT_EQ(tipText(), "");
    EXPECT_EQ(top(), publish.get());

    // A body that is not JSON is treated like a transport failure here and brings the network
    // alert.
    replyText(kPost, "<html>502</html>");
    post();
    ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(alertMessage(), "网络不给力，请检查网络");
    pressAlertButton("确定");
    EXPECT_EQ(top(), publish.get());
    // The typed text survives both failures, and no notice is raised.
    EXPECT_EQ(publish->textView()->text(), "你好");
    EXPECT_EQ(notices, 0);
}

TEST_F(PublishBoardTest, EveryRunUploadsTheCurrentPhotosOnceInOrder)
{
    publish->textView()->setText("你好");
    addPhotos(3);
    // A completed upload whose post fails in transport: POST again uploads all three again.
    for (int id : {31, 32, 33}) reply(kImageUploadPath, uploaded(id));
    dropConnection(kPost);
    post();
    ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
    // The scripts left over from the failed run are cleared before the alert is closed, so they
    // cannot answer the next run.
    sim().http().clearScripts();
    pressAlertButton("确定");
    for (int id : {41, 42, 43}) reply(kImageUploadPath, uploaded(id));
    reply(kPost, status(1, "no"));
    post();
    ASSERT_TRUE(pumpUntil([&] {
        auto posts = requestsTo(kPost);
        return !posts.empty() && posts.back().field("picIds") == "41,42,43,";
    }));
    // Both runs upload all three photos again, in the same order: 100, 101, 102 twice.
    EXPECT_EQ(uploadWidths(), (std::vector<int>{100, 101, 102, 100, 101, 102}));
    // Lets the STATUS 1 refusal of the second post finish before the next scripts are queued.
    pumpFor();

    // A declined retry, then a photo removed: the next run uploads the two left.
    reply(kImageUploadPath, uploaded(51));
    // The first upload succeeds and the second is refused, which stops the run with the retry
    // alert.
    reply(kImageUploadPath, status(1, "失败"));
    post();
    ASSERT_TRUE(pumpUntil([&] { return alertMessage() == PostImage::kRetryMessage; }));
    pressAlertButton("取消");
    advance(1);
    EXPECT_EQ(tipText(), "");
    // Tag 9529 is the third close button, so the photo 102 wide goes and 100 and 101 are left.
    tap(*publish->scrollVPhoto()->viewWithTag(9529));
    ASSERT_EQ(publish->arrayImages().size(), 2u);
    const size_t before = requestsTo(kImageUploadPath).size();
    for (int id : {61, 62}) reply(kImageUploadPath, uploaded(id));
    reply(kPost, ok());
    post();
    ASSERT_TRUE(pumpUntil([&] { return notices == 1; }));
    // Only the two remaining photos are uploaded, none from the declined run.
    EXPECT_EQ(requestsTo(kImageUploadPath).size(), before + 2);
    const std::vector<int> widths = uploadWidths();
    EXPECT_EQ(std::vector<int>(widths.end() - 2, widths.end()), (std::vector<int>{100, 101}));
    EXPECT_EQ(requestsTo(kPost).back().field("picIds"), "61,62,");
}

TEST_F(PublishBoardTest, TheEmojiPickerAppendsAtTheEndAndDeletesOnlyATrailingToken)
{
    // The FACE signal creates and shows the picker.
    publish->sendUISignal(PublishBoard::FACE());
    ASSERT_NE(publish->faceChooseView(), nullptr);
    EXPECT_FALSE(publish->faceChooseView()->isHidden());
    // Flush with the screen's bottom: 568 − 64 − 160 = 344 in the view, screen y 408 to 568.
    EXPECT_EQ(publish->faceChooseView()->frame(), (Rect{0, 344, 320, 160}));
    Window::layoutAll();
    EXPECT_EQ(publish->faceChooseView()->screenFrame(), (Rect{0, 408, 320, 160}));
    publish->textView()->setText("好]");
    // A trailing "]" with no "[" before it is not a token, so nothing is deleted.
    publish->delFace();
    EXPECT_EQ(publish->textView()->text(), "好]");
    publish->chooseFace("[微笑]");
    EXPECT_EQ(publish->textView()->text(), "好][微笑]");
    // Only the last token, "[微笑]", is removed; the "]" typed before it stays.
    publish->delFace();
    EXPECT_EQ(publish->textView()->text(), "好]");
    publish->sendUISignal(PublishBoard::HIDE());
    EXPECT_TRUE(publish->faceChooseView()->isHidden());
}

}  // namespace
