/*
 * Checks the picture uploader against a simulated school server: pictures go one per request as a
 * multipart body, and the owner set with setMainCtrl hears success with the records or failed. The
 * fixture signs a user in, then builds an UploadOwner and a PostImage wired to it; start sets the
 * type and pictures and calls postImages. A refused or unreadable reply raises a retry alert whose
 * buttons resend the failed picture or give up. Other tests check that an owner popped mid-upload
 * lives until it hears the end, and that an alert outliving its uploader does nothing.
 */
#include "CoreSimTest.h"
#include "support/RawHttpCapture.h"

#include "core/PostImage.h"
#include "platform/base/JsonCodec.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/ScreenBoard.h"
#include "platform/gfx/ImageCodec.h"

using platform::AlertView;
using platform::JsonCodec;
using platform::PixelImage;
using platform::PixelImageRef;
using platform::Value;
using schoolsim::SimFields;
using schoolsim::SimReply;
using schoolsim::SimScript;

namespace {

const char* kUpload = PostImage::kUploadPath;

// Builds an 8 x 6 RGB picture whose bytes depend on seed, so pictures of different seeds encode to
// different JPEGs and a resent picture can be told apart; the uint8_t cast wraps modulo 256, e.g.
// seed 1, pixel 0, channel 2 gives 40 + 0 + 120 = 160.
PixelImageRef postedPicture(int seed)
{
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 8 * 6; ++i)
        for (int c = 0; c < 3; ++c) rgb.push_back(static_cast<uint8_t>(seed * 40 + i * 5 + c * 60));
    return std::make_shared<PixelImage>(8, 6, std::move(rgb));
}

// The expected bytes of an upload: the picture encoded as JPEG at quality 50, the half quality of
// the test's name.
std::string jpegOf(const PixelImageRef& image) { return platform::ImageCodec::encodeJpeg(*image, 50); }

// A STATUS 0 reply whose result holds the given id and a picture url, the shape taken as a record;
// idsOf reads the ids back.
SimScript accepted(int id)
{
    return SimScript::replyWith(SimReply::json(R"({"STATUS":0,"result":{"id":)" + std::to_string(id) +
                                               R"(,"url":"http://127.0.0.1/p)" + std::to_string(id) + R"(.jpg"}})"));
}

// An owner that notes how each run ended; calls are also counted outside it, so a call after
// it is gone would show.
class UploadOwner : public platform::Responder, public PostImageDelegate {
public:
    void uploadImageSuccess(const Value& records) override
    {
        trace += "success;";
        this->records = records;
        if (calls) ++*calls;
    }
    void uploadImageFailed() override
    {
        trace += "failed;";
        if (calls) ++*calls;
    }
    std::string trace;
    Value records;
    // When set, points outside the owner so calls are still counted once the owner is gone; left
    // null it is never touched.
    int* calls = nullptr;
};

// Reads each record's id in order, so a run's result compares as a plain list.
std::vector<long long> idsOf(const Value& records)
{
    std::vector<long long> ids;
    for (const Value& record : records.elements()) ids.push_back(record["id"].toInt());
    return ids;
}

// A screen that uploads as the note writer does: it keeps its uploader while it runs. What
// it hears goes to a trace outside it, which outlives it.
class UploadScreen : public platform::ScreenBoard, public PostImageDelegate {
public:
    explicit UploadScreen(std::string* heard) : heard_(heard) {}
    void upload(std::vector<PixelImageRef> pictures)
    {
        // A new uploader for each run, owned only by the screen; the test holds weak pointers to
        // both to see when they are freed.
        uploader = PostImage::create();
        uploader->setType(4);
        uploader->setMainCtrl(this);
        uploader->setArrayImages(std::move(pictures));
        uploader->postImages();
    }
    void uploadImageSuccess(const Value& records) override
    {
        std::string ids;
        // Joins the ids with commas, e.g. records 11 and 12 give "success 11,12;".
        for (long long id : idsOf(records)) ids += (ids.empty() ? "" : ",") + std::to_string(id);
        *heard_ += "success " + ids + ";";
    }
    void uploadImageFailed() override { *heard_ += "failed;"; }

    std::shared_ptr<PostImage> uploader;

private:
    std::string* heard_;
};

class PostImageTest : public CoreSimTest {
protected:
    void SetUp() override
    {
        CoreSimTest::SetUp();
        // The own record's id and sessionId become the id field and the sessionId header of
        // uploads below, so they are stored and the login flag set before any upload.
        LoginStore::replaceOwnRecord(JsonCodec::parse(R"({"id":1024,"sessionId":"S-9"})"));
        LoginStore::setHasLogin(true);
        owner = platform::make<UploadOwner>();
        uploader = PostImage::create();
        uploader->setMainCtrl(owner.get());
    }

    void start(int type, std::vector<PixelImageRef> pictures)
    {
        // Type and pictures are set before postImages, which runs with them; the type goes out as
        // the bisType field.
        uploader->setType(type);
        uploader->setArrayImages(std::move(pictures));
        uploader->postImages();
    }

    // Until the owner hears the end of a run or the retry alert is up.
    void waitForAnswer(size_t traceLength = 0)
    {
        // Waits until the trace grows past traceLength or an alert is on top; passing the trace's
        // length from before a run keeps an earlier run's entry from counting.
        ASSERT_TRUE(pumpUntil([&] { return owner->trace.size() > traceLength || AlertView::topAlert(); }));
    }

    AlertView* retryAlert()
    {
        // Null when no alert is up; otherwise checks that it is the retry alert, with an empty
        // title, its message and the cancel then retry buttons.
        AlertView* alert = AlertView::topAlert();
        if (!alert) return nullptr;
        EXPECT_EQ(alert->title(), "");
        EXPECT_EQ(alert->message(), "上传图片失败，是否重试？");
        EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"取消", "重试"}));
        return alert;
    }

    std::vector<std::string> sentPictures()
    {
        std::vector<std::string> bytes;
        // One entry per upload request in the order sent: the first file's bytes, or an empty
        // string for a request without a file.
        for (const auto& request : http().requestsTo(kUpload))
            bytes.push_back(request.files.empty() ? "" : request.files[0].bytes);
        return bytes;
    }

    std::shared_ptr<UploadOwner> owner;
    std::shared_ptr<PostImage> uploader;
};

TEST_F(PostImageTest, PicturesGoOneAtATimeAsHalfQualityJpegAndTheRecordsComeInOrder)
{
    // Three accepted replies queued in order, one per picture, so ids 11, 12, 13 tie each record
    // to its picture.
    for (int id : {11, 12, 13}) http().script(kUpload, accepted(id));
    auto pictures = std::vector<PixelImageRef>{postedPicture(1), postedPicture(2), postedPicture(3)};
    start(4, pictures);
    waitForAnswer();

    EXPECT_EQ(owner->trace, "success;");
    EXPECT_EQ(idsOf(owner->records), (std::vector<long long>{11, 12, 13}));
    EXPECT_EQ(sentPictures(), (std::vector<std::string>{jpegOf(pictures[0]), jpegOf(pictures[1]), jpegOf(pictures[2])}));
    for (const auto& request : http().requestsTo(kUpload)) {
        EXPECT_EQ(request.fields, (SimFields{{"bisType", "4"}, {"id", "1024"}}));
        EXPECT_EQ(request.header("sessionId"), "S-9");
        ASSERT_EQ(request.files.size(), 1u);
        EXPECT_EQ(request.files[0].name, "file");
        EXPECT_EQ(request.files[0].fileName, "file");
        EXPECT_EQ(request.files[0].contentType, "image/jpeg");
    }
    // After the run the index stands on the last picture, 2 of 0-2.
    EXPECT_EQ(uploader->currentPostIndex(), 2);
}

TEST_F(PostImageTest, FieldsFollowTheLoginAndThePublicAccount)
{
    struct Case {
        const char* what;
        bool hasLogin;
        const char* ownRecord;
        Value dictInfo;
        SimFields fields;
        bool sessionHeader;
    };
    // With the login flag off, or no id in the own record, neither the id field nor the sessionId
    // header is sent; a dictInfo with an id adds publicOrgId.
    const Case cases[] = {
        {"signed in", true, R"({"id":1024,"sessionId":"S-9"})", Value(), {{"bisType", "1"}, {"id", "1024"}}, true},
        {"logo of an existing account", true, R"({"id":1024,"sessionId":"S-9"})", Value::dict({{"id", 77}}),
         {{"bisType", "1"}, {"publicOrgId", "77"}, {"id", "1024"}}, true},
        {"signed out, record left behind", false, R"({"id":1024,"sessionId":"S-9"})", Value(), {{"bisType", "1"}}, false},
        {"record without id", true, R"({"sessionId":"S-9"})", Value(), {{"bisType", "1"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Requests are cleared so each case sees only its own single request.
        http().clearRequests();
        LoginStore::setHasLogin(c.hasLogin);
        LoginStore::replaceOwnRecord(JsonCodec::parse(c.ownRecord));
        uploader->setDictInfo(c.dictInfo);
        http().script(kUpload, accepted(5));
        size_t before = owner->trace.size();
        start(1, {postedPicture(1)});
        waitForAnswer(before);

        auto received = http().requestsTo(kUpload);
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].fields, c.fields);
        std::vector<std::string> parts;
        for (const auto& [name, value] : c.fields) parts.push_back(name);
        // The file's part is expected second, right after bisType, e.g. bisType, file,
        // publicOrgId, id.
        parts.insert(parts.begin() + 1, "file");
        EXPECT_EQ(received[0].partNames, parts);
        EXPECT_EQ(received[0].hasHeader("sessionId"), c.sessionHeader);
        EXPECT_EQ(idsOf(owner->records), std::vector<long long>{5});
    }
}

// Read off the bytes as they went out, not as a server's parser lists them.
TEST_F(PostImageTest, TheBodyCarriesTheTypeThenTheFileThenTheAccountThenTheUser)
{
    RawHttpCapture capture(R"({"STATUS":0,"result":{"id":5,"url":"http://127.0.0.1/p5.jpg"}})");
    // The school's service address points at a raw capture, so the part order is read from the
    // bytes sent rather than from the simulator's parsing.
    LoginStore::setSchool(Value::dict({{"schoolId", 1}, {"schoolServiceURL", capture.baseUrl()}}));
    struct Case {
        Value dictInfo;
        std::vector<std::string> parts;
    } cases[] = {
        {Value::dict({{"id", 77}}), {"bisType", "file", "publicOrgId", "id"}},
        {Value(), {"bisType", "file", "id"}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        uploader->setDictInfo(cases[i].dictInfo);
        size_t before = owner->trace.size();
        start(1, {postedPicture(1)});
        waitForAnswer(before);
        EXPECT_EQ(owner->trace.substr(before), "success;");
        auto raw = capture.requests();
        // Captured requests pile up across cases, so case i finds i + 1 of them and reads the
        // last.
        ASSERT_EQ(raw.size(), i + 1);
        EXPECT_EQ(RawHttpCapture::partNames(raw.back()), cases[i].parts);
    }
}

TEST_F(PostImageTest, RetryAfterStatusTwoSendsOnlyTheFailedPictureAgain)
{
    // First accepted, second refused with STATUS 2, then two accepted: one for the resent second
    // picture and one for the third.
    http().script(kUpload, accepted(11));
    http().script(kUpload, SimScript::replyWith(SimReply::json(R"({"STATUS":2,"ERRMSG":"busy"})")));
    http().script(kUpload, accepted(12));
    http().script(kUpload, accepted(13));
    auto pictures = std::vector<PixelImageRef>{postedPicture(1), postedPicture(2), postedPicture(3)};
    start(3, pictures);
    waitForAnswer();

    AlertView* alert = retryAlert();
    ASSERT_NE(alert, nullptr);
    // While the alert is up the owner has heard nothing and only two requests have gone out.
    EXPECT_EQ(owner->trace, "");
    EXPECT_EQ(http().requestCount(), 2u);
    EXPECT_TRUE(alert->pressButton("重试"));
    waitForAnswer();

    EXPECT_EQ(owner->trace, "success;");
    EXPECT_EQ(idsOf(owner->records), (std::vector<long long>{11, 12, 13}));
    // The second picture appears twice, as it was resent; the first was not sent again.
    EXPECT_EQ(sentPictures(), (std::vector<std::string>{jpegOf(pictures[0]), jpegOf(pictures[1]), jpegOf(pictures[1]),
                                                        jpegOf(pictures[2])}));
}

TEST_F(PostImageTest, GivingUpReportsFailureAndNoSuccess)
{
    http().script(kUpload, accepted(11));
    // A 502 text reply counts as a failure just as a refused status does.
    http().script(kUpload, SimScript::replyWith(SimReply::text("proxy error", "text/html", 502)));
    start(4, {postedPicture(1), postedPicture(2), postedPicture(3)});
    waitForAnswer();

    ASSERT_NE(retryAlert(), nullptr);
    EXPECT_TRUE(AlertView::topAlert()->pressButton("取消"));
    EXPECT_EQ(owner->trace, "failed;");
    // After the cancel, a further wait shows no new request and no alert left.
    pumpFor(50);
    EXPECT_EQ(http().requestCount(), 2u);
    EXPECT_EQ(AlertView::topAlert(), nullptr);
}

TEST_F(PostImageTest, AReplyWithoutAPictureRecordIsAFailure)
{
    // None of these bodies has an object result with an id under a numeric STATUS 0, one giving
    // STATUS as a string; each must raise the retry alert without a report.
    for (const char* body : {"<html>bad gateway</html>", "", "[1,2]", R"({"STATUS":0})", R"({"STATUS":0,"result":{}})",
                             R"({"STATUS":0,"result":"done"})", R"({"STATUS":"1","result":{"id":3}})"}) {
        SCOPED_TRACE(body);
        http().script(kUpload, SimScript::replyWith(SimReply::text(body)));
        size_t before = owner->trace.size();
        start(4, {postedPicture(1)});
        waitForAnswer(before);
        ASSERT_NE(retryAlert(), nullptr);
        EXPECT_EQ(owner->trace.size(), before) << "reported as " << owner->trace;
        AlertView::topAlert()->pressButton("取消");
    }
    EXPECT_EQ(owner->trace.find("success"), std::string::npos);
}

TEST_F(PostImageTest, AReusedUploaderStartsEachRunFromTheFirstPictureWithNoRecords)
{
    auto pictures = std::vector<PixelImageRef>{postedPicture(1), postedPicture(2)};
    http().script(kUpload, accepted(11));
    http().script(kUpload, SimScript::replyWith(SimReply::json(R"({"STATUS":5})")));
    start(4, pictures);
    waitForAnswer();
    ASSERT_NE(retryAlert(), nullptr);
    AlertView::topAlert()->pressButton("取消");
    ASSERT_EQ(owner->trace, "failed;");

    // postImages on the same uploader after a failed run that had kept record 11 must start from
    // the first picture and report only 21 and 22.
    http().clearRequests();
    http().script(kUpload, accepted(21));
    http().script(kUpload, accepted(22));
    uploader->postImages();
    waitForAnswer(owner->trace.size());
    EXPECT_EQ(owner->trace, "failed;success;");
    EXPECT_EQ(idsOf(owner->records), (std::vector<long long>{21, 22}));
    EXPECT_EQ(sentPictures(), (std::vector<std::string>{jpegOf(pictures[0]), jpegOf(pictures[1])}));

    // A third run with fewer pictures after a complete one.
    http().clearRequests();
    http().script(kUpload, accepted(31));
    auto single = postedPicture(9);
    // A one-picture run after a complete two-picture run gets only its own record and sends only
    // its picture.
    start(4, {single});
    waitForAnswer(owner->trace.size());
    EXPECT_EQ(owner->trace, "failed;success;success;");
    EXPECT_EQ(idsOf(owner->records), std::vector<long long>{31});
    EXPECT_EQ(sentPictures(), std::vector<std::string>{jpegOf(single)});
}

// A screen left (popped) during its upload still hears how the upload ended, as a note
// writer must to send its note; it is freed, with its uploader, once it has heard.
TEST_F(PostImageTest, AnOwnerPoppedDuringAnUploadHearsTheEndAndIsFreedAfter)
{
    struct Case {
        const char* what;
        SimScript second;
        const char* answer;   // the retry alert's button pressed after the pop; none: no alert
        const char* heard;
    };
    const Case cases[] = {
        {"both pictures accepted", accepted(12), nullptr, "success 11,12;"},
        {"the second refused, then given up", SimScript::replyWith(SimReply::json(R"({"STATUS":2})")), "取消",
         "failed;"},
        {"the second refused, then retried", SimScript::replyWith(SimReply::json(R"({"STATUS":2})")), "重试",
         "success 11,13;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        http().clearScripts();
        http().script(kUpload, accepted(11));
        // The second upload is stalled so the screen can be popped while it is in flight.
        http().script(kUpload, SimScript(c.second).stallFirst());
        http().script(kUpload, accepted(13));
        std::string heard;
        auto stack = platform::make<platform::BoardStack>("main", platform::make<platform::ScreenBoard>());
        window->setRootViewController(stack);
        auto screen = platform::make<UploadScreen>(&heard);
        stack->push(screen, false);
        screen->upload({postedPicture(1), postedPicture(2)});
        std::weak_ptr<UploadScreen> left = screen;
        std::weak_ptr<PostImage> uploader = screen->uploader;
        ASSERT_TRUE(pumpUntil([&] { return http().stalledCount() == 1; }));

        // After the pop and the test dropping its own reference, the screen must still be alive,
        // held by its running upload.
        stack->pop(false);
        screen.reset();
        ASSERT_FALSE(left.expired());
        http().releaseStalls();
        if (c.answer) {
            ASSERT_TRUE(pumpUntil([&] { return AlertView::topAlert() != nullptr; }));
            EXPECT_EQ(heard, "");
            EXPECT_TRUE(AlertView::topAlert()->pressButton(c.answer));
        }
        ASSERT_TRUE(pumpUntil([&] { return !heard.empty(); }));
        EXPECT_EQ(heard, c.heard);
        // Once it has heard, the screen and its uploader are both freed.
        EXPECT_TRUE(left.expired());
        EXPECT_TRUE(uploader.expired());
        // The root is cleared so the next case builds its own stack.
        window->setRootViewController(nullptr);
    }
}

// The uploader itself gone while its alert is up: the alert goes with it, and an answer that
// was already on its way sends nothing and reaches nobody.
TEST_F(PostImageTest, AnAnswerAfterTheUploaderLeftReachesNobody)
{
    int calls = 0;
    owner->calls = &calls;
    // A dropped connection raises the retry alert just as a refused reply does.
    http().script(kUpload, SimScript::drop());
    start(4, {postedPicture(1)});
    waitForAnswer();
    ASSERT_NE(retryAlert(), nullptr);
    size_t sent = http().requestCount();
    AlertView* alert = AlertView::topAlert();
    // Keeps the alert object alive so pressButton can still be called on it once it is off the
    // screen.
    auto keepAlert = std::static_pointer_cast<AlertView>(alert->sharedView());
    // Dropping the uploader takes its alert away; a retry pressed afterwards must send no request
    // and reach neither callback.
    uploader.reset();
    EXPECT_EQ(AlertView::topAlert(), nullptr);
    alert->pressButton("重试");
    pumpFor(50);
    EXPECT_EQ(http().requestCount(), sent);
    EXPECT_EQ(calls, 0);
}

TEST_F(PostImageTest, NoPicturesIsAFailureAndSendsNothing)
{
    // An empty picture list reports failed before start returns, with no request sent.
    start(4, {});
    EXPECT_EQ(owner->trace, "failed;");
    EXPECT_EQ(http().requestCount(), 0u);
}

}  // namespace
