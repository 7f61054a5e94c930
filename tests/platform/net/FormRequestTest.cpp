/*
 * Tests FormRequest against the school simulator. Each test scripts the simulator's reply for a
 * path, builds a POST or GET whose owner records every call, sends it and pumps the run loop until
 * the owner's final call. It then checks what the simulator received and what the owner was told.
 * Time is moved with advance, so time-outs fire without real waiting and retries can be counted
 * attempt by attempt. The tests cover field and multipart encoding, owner call order and lifetime,
 * time-outs, status rules, dropped connections, schemes, connection reuse, refusal and the partial
 * reply files a download leaves in its folder.
 */
#include "SimHttpFixture.h"

#include "SimFixtures.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/TempFolder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

using platform::FormRequest;
using platform::Value;
using schoolsim::SimReply;
using schoolsim::SimScript;

namespace {

// The simulator keys both scripts and recorded requests by this relative path, so tests that
// script it and tests that read its requests must use the same text.
const char* kFormPath = "app/course/get_course_note.action";

// Holds 40 rounds of the 256 byte values (10240 bytes) and then a tail shaped like a multipart
// boundary. A part encoder that treats NUL, CR or LF specially, or that ends a part at that tail,
// would hand the server different bytes.
std::string bytesOfEveryValue()
{
    std::string bytes;
    for (int round = 0; round < 40; ++round)
        for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    bytes += "\r\n--boundary\r\n\r\n";   // looks like a part boundary, must stay data
    return bytes;
}

}  // namespace

class FormRequestTest : public SimHttpTest {
protected:
    // url joins the path to the simulator's base address, so tests pass only the path after the
    // host.
    std::shared_ptr<FormRequest> postTo(const std::string& path, RecordingOwner& owner)
    {
        return FormRequest::post(&owner, url(path));
    }

    // Sends and waits for the owner's final call.
    void sendAndWait(const std::shared_ptr<FormRequest>& request, RecordingOwner& owner)
    {
        request->send();
        // pumpUntil gives up after the fixture's hang guard. ASSERT then ends the calling test,
        // and the request URL in the message shows which send hung.
        ASSERT_TRUE(pumpUntil([&] { return owner.finished; })) << "no reply for " << request->url();
    }
};

// A Value() field is left out entirely, while Value::null() is sent as "<null>". Numbers, booleans
// and arrays are sent as their text ("1.5", "1" and JSON), and all remaining fields keep the order
// in which they were added.
TEST_F(FormRequestTest, SendsFieldsInOrderAsTextWithMissingOnesLeftOut)
{
    http().script(kFormPath, SimScript::replyWith(SimReply::json(R"({"STATUS":0})")));
    RecordingOwner owner;
    auto request = postTo(kFormPath, owner);
    // addField and setHeader return the request itself, which is what lets one statement build the
    // whole form.
    request->addField("id", Value(1024))
        .addField("content", Value("语文课 第一节"))
        .addField("symbols", Value("a&b=c+d %20 ?#"))
        .addField("empty", Value(""))
        .addField("missing", Value())
        .addField("null", Value::null())
        .addField("rate", Value(1.5))
        .addField("flag", Value(true))
        .addField("list", Value::array({1, "x"}))
        .setHeader("sessionId", "S-1");
    sendAndWait(request, owner);

    auto received = http().requestsTo(kFormPath);
    ASSERT_EQ(received.size(), 1u);
    // "missing" is absent here, so it is the only field that is dropped; "empty" is still sent
    // with an empty value.
    schoolsim::SimFields expected = {{"id", "1024"},   {"content", "语文课 第一节"}, {"symbols", "a&b=c+d %20 ?#"},
                                     {"empty", ""},    {"null", "<null>"},         {"rate", "1.5"},
                                     {"flag", "1"},    {"list", R"([1,"x"])"}};
    EXPECT_EQ(received[0].fields, expected);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].header("sessionId"), "S-1");
    // find is used rather than equality because the content type may carry parameters after the
    // media type.
    EXPECT_NE(received[0].contentType.find("application/x-www-form-urlencoded"), std::string::npos);
    EXPECT_NE(received[0].body.find("%E8%AF%AD"), std::string::npos) << "UTF-8 bytes are percent-encoded";
}

// With a file set, the request becomes multipart. Fields go first in their added order, the empty
// publicOrgId is dropped, and the file part comes last under the name and file name "file".
TEST_F(FormRequestTest, MultipartSendsFieldsInOrderThenTheFileIntact)
{
    std::string bytes = bytesOfEveryValue();
    RecordingOwner owner;
    auto request = postTo("app/common/upload_pic.action", owner);
    // The field value holds '&', '=' and '+' so that a multipart field would show any form-style
    // escaping applied to it by mistake.
    request->addField("bisType", Value(4)).addField("publicOrgId", Value()).addField("id", Value("中&=+"));
    request->setFile(bytes, "image/jpeg").setHeader("sessionId", "S-2");
    sendAndWait(request, owner);

    auto received = http().requestsTo("app/common/upload_pic.action");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].partNames, (std::vector<std::string>{"bisType", "id", "file"}));
    EXPECT_EQ(received[0].fields, (schoolsim::SimFields{{"bisType", "4"}, {"id", "中&=+"}}));
    ASSERT_EQ(received[0].files.size(), 1u);
    EXPECT_EQ(received[0].files[0].name, "file");
    EXPECT_EQ(received[0].files[0].fileName, "file");
    EXPECT_EQ(received[0].files[0].contentType, "image/jpeg");
    // EXPECT_TRUE with == is used here instead of EXPECT_EQ, so a failure does not print ten
    // kilobytes of binary.
    EXPECT_TRUE(received[0].files[0].bytes == bytes) << "file part changed in transit";
    EXPECT_EQ(received[0].header("sessionId"), "S-2");
}

// The owner is called twice, once at start and once at the end, and the tag set before send is
// readable on both calls.
TEST_F(FormRequestTest, OwnerSeesStartedThenSucceededWithTagAndReply)
{
    RecordingOwner owner;
    auto request = postTo("app/common/school_list.action", owner);
    request->setTag(9528);
    sendAndWait(request, owner);

    EXPECT_EQ(owner.trace, "started,succeeded");
    EXPECT_EQ(owner.tags, (std::vector<int>{9528, 9528}));
    EXPECT_EQ(owner.status, 200);
    Value reply = platform::JsonCodec::parse(owner.text);
    // The default school list reply names the simulator's own base URL, which shows that the body
    // came through unchanged.
    EXPECT_EQ(reply["result"][0]["schoolServiceURL"].toText(), sim_->baseUrl());
}

TEST_F(FormRequestTest, PathMayCarryAQuery)
{
    RecordingOwner owner;
    // The query stays in the URL while the fields go in the body; the simulator records the path
    // without the query.
    auto request = postTo("app/common/init_static.action?dictType=subject", owner);
    request->addField("schoolId", Value("1001"));
    sendAndWait(request, owner);

    auto received = http().requestsTo("app/common/init_static.action");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].query, "dictType=subject");
    EXPECT_EQ(received[0].field("schoolId"), "1001");
}

// CR and LF are removed from a header value rather than splitting it, so "abc\r\nX-Injected: 1"
// arrives as one sessionId header "abcX-Injected: 1".
TEST_F(FormRequestTest, HeaderValueCannotAddHeadersOfItsOwn)
{
    RecordingOwner owner;
    auto request = postTo(kFormPath, owner);
    request->setHeader("sessionId", "abc\r\nX-Injected: 1");
    sendAndWait(request, owner);

    auto received = http().requestsTo(kFormPath);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_FALSE(received[0].hasHeader("X-Injected"));
    EXPECT_EQ(received[0].header("sessionId"), "abcX-Injected: 1");
}

TEST_F(FormRequestTest, PostTimesOutAfter120SecondsWithoutProgressAndIsNotRetried)
{
    http().script(kFormPath, SimScript::stalled().always());
    RecordingOwner owner;
    auto request = postTo(kFormPath, owner);
    request->setTag(7);
    request->send();
    ASSERT_TRUE(http().waitForRequests(1));

    // A POST times out after 120 seconds without progress. At 119 seconds it has not ended, and
    // the extra second makes it fail with timedOut set.
    advance(119);
    EXPECT_FALSE(owner.finished);
    advance(1);
    EXPECT_TRUE(owner.finished);
    EXPECT_FALSE(owner.succeeded);
    EXPECT_TRUE(owner.timedOut);
    EXPECT_EQ(owner.trace, "started,failed");
    EXPECT_EQ(owner.tags.back(), 7);

    // Another 300 seconds pass with still one request recorded, which shows that a timed-out POST
    // is never sent again.
    advance(300);
    EXPECT_EQ(http().requestsTo(kFormPath).size(), 1u);
}

// A GET attempt times out after 30 seconds. The loop waits for attempt n to reach the server,
// shows it still open at 29 seconds, then lets it time out: 3 attempts means the first plus two
// retries.
TEST_F(FormRequestTest, GetIsRetriedTwiceOnTimeOutThenFails)
{
    http().script("files/lesson.pdf", SimScript::stalled().always());
    RecordingOwner owner;
    auto request = FormRequest::get(&owner, url("files/lesson.pdf"));
    request->send();
    for (size_t attempt = 1; attempt <= 3; ++attempt) {
        ASSERT_TRUE(http().waitForRequests(attempt)) << "attempt " << attempt;
        advance(29);
        EXPECT_FALSE(owner.finished);
        advance(1);
    }
    EXPECT_TRUE(owner.finished);
    EXPECT_TRUE(owner.timedOut);
    EXPECT_EQ(owner.trace, "started,failed");
    EXPECT_EQ(request->attempts(), 3);
    EXPECT_EQ(http().requestsTo("files/lesson.pdf").size(), 3u);
}

TEST_F(FormRequestTest, GetRetryCanSucceed)
{
    // Without always(), only the first request stalls, so the retry gets the path's default reply.
    http().script("files/readme.txt", SimScript::stalled());
    RecordingOwner owner;
    auto request = FormRequest::get(&owner, url("files/readme.txt"));
    request->send();
    ASSERT_TRUE(http().waitForRequests(1));
    advance(30);
    ASSERT_TRUE(pumpUntil([&] { return owner.finished; }));
    EXPECT_TRUE(owner.succeeded);
    EXPECT_EQ(owner.text, "sample file served by school-sim\n");
    // One timed-out attempt plus one retry gives 2 attempts.
    EXPECT_EQ(request->attempts(), 2);
}

TEST_F(FormRequestTest, OwnerDestroyedBeforeTheReplyIsNeverCalled)
{
    http().script(kFormPath, SimScript::stalled());
    int calls = 0;
    std::shared_ptr<FormRequest> request;
    {
        RecordingOwner owner;
        // The counter lives outside the owner's scope, so calls made after the owner is destroyed
        // would still be counted.
        owner.calls = &calls;
        request = postTo(kFormPath, owner);
        request->send();
        ASSERT_TRUE(http().waitForRequests(1));
        // Runs the queued "started" call so it is delivered while the owner still exists.
        platform::RunLoop::main().runPending();
        EXPECT_EQ(calls, 1);   // started
    }
    // Destroying the owner marks the request cancelled; the request object itself lives on in the
    // shared pointer.
    EXPECT_TRUE(request->cancelled());
    // Releasing the stall and moving time past both time-outs gives the reply or the failure every
    // chance to reach the owner, and calls must stay at 1.
    http().releaseStalls();
    advance(200);
    pumpFor(300);
    EXPECT_EQ(calls, 1);
}

TEST_F(FormRequestTest, OwnerDestroyedBeforeItsStartedCallIsNeverCalled)
{
    int calls = 0;
    {
        RecordingOwner owner;
        owner.calls = &calls;
        // The request's shared pointer is a temporary and the owner dies at the closing brace,
        // both before the loop runs once, so even the queued start call must be dropped.
        postTo(kFormPath, owner)->send();
    }
    pumpFor(300);
    EXPECT_EQ(calls, 0);
}

TEST_F(FormRequestTest, OwnerMayDestroyItselfInItsCallback)
{
    // An owner that deletes itself on its first call, the start call. The request must notice and
    // never call it again.
    class SelfDestroying : public platform::RequestOwner {
    public:
        explicit SelfDestroying(int& calls) : calls_(calls) {}
        void handleRequest(FormRequest&) override
        {
            ++calls_;
            delete this;
        }
        int& calls_;
    };
    int calls = 0;
    auto* owner = new SelfDestroying(calls);
    auto request = FormRequest::post(owner, url(kFormPath));
    request->send();
    ASSERT_TRUE(pumpUntil([&] { return calls > 0; }));
    pumpFor(300);
    EXPECT_EQ(calls, 1);
    // After the owner's self-deletion the request reports itself cancelled, just as when an owner
    // goes out of scope.
    EXPECT_TRUE(request->cancelled());
}

TEST_F(FormRequestTest, CancelStopsTheTransfer)
{
    http().script(kFormPath, SimScript::stalled());
    RecordingOwner owner;
    auto request = postTo(kFormPath, owner);
    request->send();
    ASSERT_TRUE(http().waitForRequests(1));
    // Cancelling after the server has the request means that neither the stalled reply, once
    // released, nor the 500 seconds that follow may reach the owner.
    request->cancel();
    http().releaseStalls();
    advance(500);
    pumpFor(300);
    EXPECT_FALSE(owner.finished);
    EXPECT_TRUE(request->cancelled());
}

// One row of the status table: the method, the reply the simulator sends and whether the owner
// should be told of success.
struct StatusCase {
    bool get;
    int status;
    std::string contentType;
    std::string body;
    bool succeeds;
};

// A GET succeeds only on 2xx. A POST succeeds on 2xx with any body, and outside 2xx only when the
// body parses as a JSON object, whatever its content type. That is why 403 text/html {"STATUS":1}
// succeeds, while 500 "[1,2]", an empty 404 and "{broken" fail.
TEST_F(FormRequestTest, StatusOutside2xxFailsUnlessAPostGetsAJsonObject)
{
    const StatusCase cases[] = {
        {false, 200, "text/html", "not json at all", true},
        {false, 500, "application/json", R"({"STATUS":1,"ERRMSG":"服务器错误"})", true},
        {false, 403, "text/html", R"({"STATUS":1})", true},
        {false, 502, "text/html", "<html>Bad Gateway</html>", false},
        {false, 500, "application/json", "[1,2]", false},
        {false, 404, "application/json", "", false},
        {false, 500, "application/json", "{broken", false},
        {true, 200, "application/pdf", "%PDF-1.4", true},
        {true, 500, "application/json", R"({"STATUS":1})", false},
        {true, 404, "text/html", "<html>Not Found</html>", false},
        {true, 304, "text/html", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.get ? "GET " : "POST ") + std::to_string(c.status) + " " + c.body);
        const std::string path = c.get ? "files/case.bin" : kFormPath;
        // Each row replaces the script for the same path before its request is sent.
        http().script(path, SimScript::replyWith(SimReply::text(c.body, c.contentType, c.status)));
        RecordingOwner owner;
        auto request = c.get ? FormRequest::get(&owner, url(path)) : postTo(path, owner);
        sendAndWait(request, owner);
        EXPECT_EQ(owner.succeeded, c.succeeds);
        // The status code reaches the owner in every row, whether it succeeded or failed.
        EXPECT_EQ(owner.status, c.status);
        if (c.succeeds) {
            // A success hands the owner the body unchanged.
            EXPECT_EQ(owner.text, c.body);
        }
    }
}

TEST_F(FormRequestTest, DroppedConnectionFails)
{
    http().script(kFormPath, SimScript::drop());
    http().script("files/readme.txt", SimScript::drop());
    RecordingOwner postOwner, getOwner;
    sendAndWait(postTo(kFormPath, postOwner), postOwner);
    sendAndWait(FormRequest::get(&getOwner, url("files/readme.txt")), getOwner);
    EXPECT_FALSE(postOwner.succeeded);
    EXPECT_FALSE(getOwner.succeeded);
    // A dropped connection is a failure but not a time-out, so the GET is not retried and the
    // simulator sees it once.
    EXPECT_FALSE(getOwner.timedOut);
    EXPECT_EQ(http().requestsTo("files/readme.txt").size(), 1u) << "only a time-out is retried";
}

// A server that reads each request and drops the connection may have stored it: a POST reaches
// it once for one send, however many kept connections the client holds to it; a GET, which
// changes nothing, is still sent again on a fresh connection when a kept one closes under it.
TEST_F(FormRequestTest, APostWhoseConnectionDropsReachesTheServerOnce)
{
    // mostReceived and fewestReceived bound how many copies of one send the simulator may record
    // for that kind of request.
    struct Case {
        const char* name;
        const char* path;
        std::function<std::shared_ptr<FormRequest>(RecordingOwner&)> make;
        size_t mostReceived;
        size_t fewestReceived;
    };
    const std::string readme = "files/readme.txt";
    const Case cases[] = {
        {"form POST", "app/feedback/add.action",
         [&](RecordingOwner& owner) {
             auto request = postTo("app/feedback/add.action", owner);
             request->addField("content", Value("反馈"));
             return request;
         },
         1, 1},
        {"multipart POST", "app/common/upload_pic.action",
         [&](RecordingOwner& owner) {
             auto request = postTo("app/common/upload_pic.action", owner);
             request->addField("bisType", Value(4)).setFile("jpeg bytes", "image/jpeg");
             return request;
         },
         1, 1},
        {"GET", "files/gone.txt", [&](RecordingOwner& owner) { return FormRequest::get(&owner, url("files/gone.txt")); },
         8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Kept connections to the server, as after a screen's first requests.
        std::vector<std::unique_ptr<RecordingOwner>> warmers;
        std::vector<std::shared_ptr<FormRequest>> warming;
        // Four GETs leave kept connections to the simulator, which a dropped POST could otherwise
        // be resent on.
        for (int i = 0; i < 4; ++i) {
            warmers.push_back(std::make_unique<RecordingOwner>());
            warming.push_back(FormRequest::get(warmers.back().get(), url(readme)));
            warming.back()->send();
        }
        ASSERT_TRUE(pumpUntil([&] {
            return std::all_of(warmers.begin(), warmers.end(), [](const auto& owner) { return owner->finished; });
        }));
        // Scripted only after the warm-up, so the drop hits the request under test and not the
        // warmers.
        http().script(c.path, SimScript::drop().always());
        RecordingOwner owner;
        sendAndWait(c.make(owner), owner);
        EXPECT_FALSE(owner.succeeded);
        const size_t received = http().requestsTo(c.path).size();
        EXPECT_LE(received, c.mostReceived);
        EXPECT_GE(received, c.fewestReceived);
    }
}

TEST_F(FormRequestTest, RedirectsAreFollowedOnlyToWebAddresses)
{
    http().script("app/old.action", SimScript::redirect(url("files/readme.txt")));
    RecordingOwner followed;
    // A redirect to an http address is followed, and its body reaches the owner.
    sendAndWait(FormRequest::get(&followed, url("app/old.action")), followed);
    EXPECT_TRUE(followed.succeeded);
    EXPECT_EQ(followed.text, "sample file served by school-sim\n");

    // The other schemes point at the simulator's own port: a client that tried them would
    // open a second connection there.
    std::string port = std::to_string(http().port());
    size_t connections = http().connectionCount();
    for (std::string target : {std::string("file:///etc/hostname"), "ftp://127.0.0.1:" + port + "/x",
                               "gopher://127.0.0.1:" + port + "/x", "dict://127.0.0.1:" + port + "/x"}) {
        SCOPED_TRACE(target);
        http().script("app/moved.action", SimScript::redirect(target));
        RecordingOwner refused;
        sendAndWait(postTo("app/moved.action", refused), refused);
        EXPECT_FALSE(refused.succeeded);
        // A refused redirect leaves the owner no body text.
        EXPECT_TRUE(refused.text.empty());
    }
    EXPECT_EQ(http().connectionCount(), connections);
}

TEST_F(FormRequestTest, OnlyWebAddressesAreFetched)
{
    std::string port = std::to_string(http().port());
    for (std::string address : {std::string("file:///etc/hostname"), "ftp://127.0.0.1:" + port + "/x",
                                "dict://127.0.0.1:" + port + "/x"}) {
        SCOPED_TRACE(address);
        RecordingOwner owner;
        // An address with another scheme fails, and so does blockingGet for it. The simulator's
        // count of zero shows that neither tried to connect.
        sendAndWait(FormRequest::get(&owner, address), owner);
        EXPECT_FALSE(owner.succeeded);
        EXPECT_TRUE(owner.text.empty());
        EXPECT_FALSE(FormRequest::blockingGet(address).succeeded);
    }
    EXPECT_EQ(http().connectionCount(), 0u);
}

TEST_F(FormRequestTest, ConnectionsToTheSameHostAreReused)
{
    for (int i = 0; i < 5; ++i) {
        RecordingOwner owner;
        auto request = postTo(kFormPath, owner);
        request->addField("i", Value(i));
        sendAndWait(request, owner);
    }
    RecordingOwner download;
    sendAndWait(FormRequest::get(&download, url("files/readme.txt")), download);
    auto received = http().requests();
    ASSERT_EQ(received.size(), 6u);
    // Five POSTs and a GET all report the first request's connection, and the simulator counts
    // just one connection in all.
    for (const auto& request : received) EXPECT_EQ(request.connection, received[0].connection);
    EXPECT_EQ(http().connectionCount(), 1u);
}

TEST_F(FormRequestTest, BlockingGetReadsAFile)
{
    // blockingGet returns a reply carrying succeeded, data and statusCode, and follows the same
    // GET status rule, so a 500 fails with its code kept.
    auto reply = FormRequest::blockingGet(url("files/readme.txt"));
    EXPECT_TRUE(reply.succeeded);
    EXPECT_EQ(reply.data, "sample file served by school-sim\n");

    http().script("files/voice/a1b2.amr", SimScript::replyWith(SimReply::text("<html>oops</html>", "text/html", 500)));
    auto failed = FormRequest::blockingGet(url("files/voice/a1b2.amr"));
    EXPECT_FALSE(failed.succeeded);
    EXPECT_EQ(failed.statusCode, 500);
}

TEST_F(FormRequestTest, RefusedRequestFailsLaterWithoutSendingAnything)
{
    RecordingOwner owner;
    // A relative address like this one is never sent. refuse marks the request as failed with its
    // reason before send is called.
    auto request = FormRequest::post(&owner, "app/user/login.action");
    request->addField("phone", Value("13800000000")).setTag(9527);
    request->refuse("no school address");
    // The owner hears of the refusal on a later pass of the loop: still "started" then "failed",
    // with the tag on both calls.
    EXPECT_TRUE(owner.trace.empty()) << "the owner hears of it on a later pass, never inline";
    ASSERT_TRUE(pumpUntil([&] { return owner.finished; }));
    EXPECT_EQ(owner.trace, "started,failed");
    EXPECT_EQ(owner.tags, (std::vector<int>{9527, 9527}));
    EXPECT_EQ(request->errorText(), "no school address");
    EXPECT_EQ(http().connectionCount(), 0u);
}

namespace {

// The names in the folder that are reply files on their way (".reply-" and six letters).
std::vector<std::string> partialReplyFiles(const std::string& folder)
{
    // ".reply-" plus six characters makes 13, so ".reply-longer-name" is not counted. The names
    // are sorted so that results compare equal regardless of directory order.
    std::vector<std::string> names;
    if (DIR* listing = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            if (name.size() == 13 && name.rfind(".reply-", 0) == 0) names.push_back(name);
        }
        ::closedir(listing);
    }
    std::sort(names.begin(), names.end());
    return names;
}

off_t sizeOf(const std::string& path)
{
    struct stat info {};
    // Gives -1 when stat fails, so a removed file compares unequal to any real size.
    return ::stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

}  // namespace

// A program killed during a download leaves its partial reply file: the next run's first
// download into that folder removes it, and nothing else there.
TEST_F(FormRequestTest, TheFirstDownloadOfARunRemovesThePartialReplyFilesAnEarlierRunLeft)
{
    http().script("files/readme.txt", SimScript::replyWith(SimReply::text("whole", "text/plain")));
    TempFolder folder;
    // Two names match the partial pattern and must go. The long .reply- name and keep.pdf must
    // survive at their 1024 bytes.
    for (const char* name : {".reply-Ab12Cd", ".reply-zzzzzz", "keep.pdf", ".reply-longer-name"})
        std::ofstream(folder / name) << std::string(1024, 'x');
    RecordingOwner owner;
    auto request = FormRequest::get(&owner, url("files/readme.txt"));
    // Writes the reply into a file in this folder rather than into memory; responseFile gives that
    // file's path.
    request->keepReplyIn(folder.path());
    sendAndWait(request, owner);
    ASSERT_TRUE(owner.succeeded);
    // Only this run's whole reply is left, for its owner to take.
    const std::string own = request->responseFile();
    ASSERT_EQ(own.rfind(folder.path() + "/", 0), 0u) << own;
    // The only file that matches the pattern is this request's own finished reply, left for its
    // owner to take.
    EXPECT_EQ(partialReplyFiles(folder.path()), std::vector<std::string>{own.substr(folder.path().size() + 1)});
    EXPECT_EQ(sizeOf(folder / "keep.pdf"), 1024);
    EXPECT_EQ(sizeOf(folder / ".reply-longer-name"), 1024);
}

// The program ends while a reply is on its way into a file: the partial file goes with it.
TEST_F(FormRequestTest, AProgramEndingDuringADownloadLeavesNoPartOfIt)
{
    // The folder is the first run's: the process that ends inherits its name.
    const char* kFolderVariable = "TEACHER_TEST_PARTIAL_REPLY_FOLDER";
    // Only the first run creates the folder. The death-test child, which re-runs this test under
    // the "threadsafe" style, inherits the variable and reuses the same folder.
    std::optional<TempFolder> made;
    if (!std::getenv(kFolderVariable)) {
        made.emplace();
        ::setenv(kFolderVariable, made->path().c_str(), 1);
    }
    const std::string folder = std::getenv(kFolderVariable);
    // The threadsafe style runs the statement in a freshly started copy of the test program
    // instead of a fork of this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 once a partial file with bytes is on disk, and with 3 if none
    // appears, so the exit code separates "never started" from the end under test.
    EXPECT_EXIT(
        {
            // A reply of its own: the data folder has no such file, and a failed one's body
            // is removed by the loop before any check could see it arrive.
            SimScript partial = SimScript::replyWith(SimReply::text(std::string(8192, '%'), "application/pdf"));
            partial.stallAfterPart = true;
            partial.partBytes = 4096;
            http().script("files/lesson.pdf", partial);
            auto request = FormRequest::get(nullptr, url("files/lesson.pdf"));
            request->keepReplyIn(folder);
            request->send();
            const bool arriving = pumpUntil([&] {
                auto names = partialReplyFiles(folder);
                // A size above zero shows that bytes had reached the file before the process
                // ended.
                return names.size() == 1 && sizeOf(folder + "/" + names[0]) > 0;
            });
            std::exit(arriving ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
    // The child ended mid-download; its partial file must be gone once it has exited.
    EXPECT_EQ(partialReplyFiles(folder), std::vector<std::string>{});
    ::unsetenv(kFolderVariable);
}
