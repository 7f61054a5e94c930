/*
 * Checks how ServerRequest builds and sends form requests to the simulated school server: the
 * order of fields, when the stored id and session header are added, which base address is used,
 * and how file parts, downloads and debug logging behave. Each test chains builder calls, sends
 * with a tag, and pumps until the RecordingOwner reports finished. It then inspects the single
 * request the simulator recorded. SetUp stores a signed-in record with id 1024 and session S-9,
 * which most expectations compare against.
 */
#include "CoreSimTest.h"

#include "SimFixtures.h"
#include "core/ServerRequest.h"
#include "platform/base/AppSettings.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/Log.h"

using platform::FormRequest;
using platform::JsonCodec;
using platform::Value;
using schoolsim::SimFields;
using schoolsim::SimReply;
using schoolsim::SimScript;

namespace {
// Paths are relative to the school base address; kLogin is also scripted in the log test to answer
// with a session of its own.
const char* kSocketInfo = "app/service/get_socket_info.action";
const char* kLogin = "app/user/login.action";
}  // namespace

class ServerRequestTest : public CoreSimTest {
protected:
    void SetUp() override
    {
        CoreSimTest::SetUp();
        // Stores the own record that signedIn and withSession requests read their id (1024) and
        // session (S-9) from, and marks the login as current.
        LoginStore::replaceOwnRecord(JsonCodec::parse(R"({"id":1024,"sessionId":"S-9","nickName":"王老师"})"));
        LoginStore::setHasLogin(true);
    }

    void waitFor(RecordingOwner& owner)
    {
        // An ASSERT in a helper returns only from the helper, so a timeout marks the test failed
        // but lets the calling test run on.
        ASSERT_TRUE(pumpUntil([&] { return owner.finished; }));
    }

    schoolsim::SimRequest onlyRequestTo(const std::string& path)
    {
        auto received = http().requestsTo(path);
        EXPECT_EQ(received.size(), 1u);
        // A count other than one already fails the EXPECT above; an empty result falls back to a
        // default request so the callers' checks fail rather than indexing past the end.
        return received.empty() ? schoolsim::SimRequest{} : received[0];
    }
};

TEST_F(ServerRequestTest, SignedInRequestSendsIdFirstThenFieldsThenTheSessionHeader)
{
    RecordingOwner owner;
    auto request = ServerRequest::signedIn(&owner, kSocketInfo)
                       .field("courseId", Value(5))
                       .field("missing", Value())
                       .field("empty", Value(""))
                       .send(9527);
    waitFor(owner);

    auto received = onlyRequestTo(kSocketInfo);
    EXPECT_EQ(received.method, "POST");
    // The stored id comes first though no field call named it; the null-valued field is dropped
    // while the empty string is kept.
    EXPECT_EQ(received.fields, (SimFields{{"id", "1024"}, {"courseId", "5"}, {"empty", ""}}));
    EXPECT_EQ(received.header("sessionId"), "S-9");
    EXPECT_EQ(request->url(), sim_->baseUrl() + kSocketInfo);
    // The tag given to send comes back on both owner callbacks, as the started,failed trace in the
    // refusal test also shows two calls.
    EXPECT_EQ(owner.tags, (std::vector<int>{9527, 9527}));
}

TEST_F(ServerRequestTest, PreSignInRequestCarriesNeitherIdNorSession)
{
    // A previous user's record stays stored after log-out; it must not leak into the sign-in.
    LoginStore::setHasLogin(false);
    std::string otherSchool = sim_->baseUrl();
    // The stored school points at an address other than the simulator's, so the request only
    // arrives if base() overrides it.
    LoginStore::setSchool(Value::dict({{"schoolServiceURL", "http://127.0.0.1:1/"}}));
    RecordingOwner owner;
    ServerRequest::anonymous(&owner, kLogin)
        .base(otherSchool)
        .field("phone", Value(""))
        .field("password", Value("secret"))
        .field("verificationType", Value(2))
        .field("verificationUrl", Value())
        .field("userLevel", Value("1"))
        .send(9527);
    waitFor(owner);

    auto received = onlyRequestTo(kLogin);
    // verificationUrl had no value and is dropped; the empty phone is still sent.
    EXPECT_EQ(received.fields,
              (SimFields{{"phone", ""}, {"password", "secret"}, {"verificationType", "2"}, {"userLevel", "1"}}));
    EXPECT_FALSE(received.hasHeader("sessionId"));
    EXPECT_FALSE(received.hasField("id"));
}

TEST_F(ServerRequestTest, SenderPlacesTheUserIdWhereItsRequestWantsIt)
{
    RecordingOwner owner;
    ServerRequest::withSession(&owner, "app/friend/get_friends.action")
        .field("page", Value(1))
        .userId("userId")
        .send(9528);
    waitFor(owner);
    auto received = onlyRequestTo("app/friend/get_friends.action");
    // userId adds the stored id under the given name and at the point it was called, after page,
    // instead of first as id.
    EXPECT_EQ(received.fields, (SimFields{{"page", "1"}, {"userId", "1024"}}));
    EXPECT_EQ(received.header("sessionId"), "S-9");
}

TEST_F(ServerRequestTest, FilePartFollowsTheFields)
{
    RecordingOwner owner;
    // The explicit length keeps every byte, including those after the embedded zero byte that a
    // C-string constructor would stop at.
    std::string bytes("\xff\xd8\x00jpeg\r\n", 9);
    ServerRequest::signedIn(&owner, "app/common/upload_pic.action")
        .field("bisType", Value(4))
        .file(bytes, "image/jpeg")
        .send(9527);
    waitFor(owner);
    auto received = onlyRequestTo("app/common/upload_pic.action");
    EXPECT_EQ(received.fields, (SimFields{{"id", "1024"}, {"bisType", "4"}}));
    ASSERT_EQ(received.files.size(), 1u);
    EXPECT_EQ(received.files[0].name, "file");
    EXPECT_EQ(received.files[0].bytes, bytes);
    // The file part goes last, after the id and the fields, under the part name file.
    EXPECT_EQ(received.partNames, (std::vector<std::string>{"id", "bisType", "file"}));
}

TEST_F(ServerRequestTest, LoginStateIsReadWhenTheRequestIsSent)
{
    // The builder is made unsent, with no owner; the session and school changed after it must
    // still show in what goes out, so login state is read in send.
    auto pending = ServerRequest::signedIn(nullptr, kSocketInfo);
    LoginStore::patchOwnRecord("sessionId", Value("S-10"));
    LoginStore::setSchool(Value::dict({{"schoolServiceURL", sim_->baseUrl()}}));
    pending.send(1);
    // With no owner to wait on, the test waits for the simulator to record the request.
    ASSERT_TRUE(http().waitForRequests(1));
    EXPECT_EQ(onlyRequestTo(kSocketInfo).header("sessionId"), "S-10");
}

TEST_F(ServerRequestTest, PlatformHostRequestsGoToTheConfiguredHost)
{
    std::string saved = platform::AppSettings::platformHost();
    ASSERT_TRUE(platform::AppSettings::setPlatformHost(sim_->baseUrl()));
    RecordingOwner owner;
    ServerRequest::anonymous(&owner, "app/common/school_list.action").platformHost().send(9527);
    waitFor(owner);
    // The saved host is restored before the checks, so a failing expectation cannot leave the
    // setting changed for later tests.
    platform::AppSettings::setPlatformHost(saved);
    EXPECT_TRUE(owner.succeeded);
    EXPECT_TRUE(onlyRequestTo("app/common/school_list.action").fields.empty());
}

TEST_F(ServerRequestTest, AddressWithoutASchoolBaseIsRefusedLocally)
{
    struct Case {
        const char* what;
        Value school;
    };
    // No school, a school without schoolServiceURL, an address without a scheme, and a non-web
    // scheme: each must end with only the started and failed callbacks.
    for (const Case& c : {Case{"no school", Value()}, Case{"school without address", Value::dict({{"schoolId", 1}})},
                          Case{"address without scheme", Value::dict({{"schoolServiceURL", "127.0.0.1/"}})},
                          Case{"other scheme", Value::dict({{"schoolServiceURL", "file:///etc/"}})}}) {
        SCOPED_TRACE(c.what);
        LoginStore::setSchool(c.school);
        RecordingOwner owner;
        auto request = ServerRequest::signedIn(&owner, kSocketInfo).send(9527);
        waitFor(owner);
        EXPECT_EQ(owner.trace, "started,failed");
        EXPECT_TRUE(request->failed());
    }
    // Zero connections across all four cases shows each refusal happens before any network use.
    EXPECT_EQ(http().connectionCount(), 0u);
}

TEST_F(ServerRequestTest, DownloadIsAPlainGetAndOnlyOfWebAddresses)
{
    RecordingOwner owner;
    // download sends as soon as it is made, with no separate send call.
    auto request = ServerRequest::download(&owner, sim_->baseUrl() + "files/readme.txt");
    waitFor(owner);
    EXPECT_TRUE(owner.succeeded);
    auto received = onlyRequestTo("files/readme.txt");
    EXPECT_EQ(received.method, "GET");
    EXPECT_FALSE(received.hasHeader("sessionId"));

    RecordingOwner refused;
    // A relative path has no web scheme and is refused, so the request count stays at the earlier
    // download's one.
    ServerRequest::download(&refused, "files/readme.txt");
    waitFor(refused);
    EXPECT_FALSE(refused.succeeded);
    EXPECT_EQ(http().requestCount(), 1u);
}

TEST_F(ServerRequestTest, DebugOutputMasksPasswordsSessionsAndTokens)
{
    http().script(kLogin, SimScript::replyWith(SimReply::json(
                              R"({"STATUS":0,"result":{"id":1,"sessionId":"REPLY-SESSION","pushToken":"T-1"}})")));
    platform::setDebugLogEnabled(true);
    testing::internal::CaptureStderr();
    RecordingOwner owner;
    ServerRequest::signedIn(&owner, kLogin)
        .field("password", Value("p4ssw0rd"))
        .field("newPassWord", Value("n3w"))
        .field("accessTOKEN", Value("tok"))
        .field("phone", Value("13800000000"))
        .send(9527);
    waitFor(owner);
    std::string log = testing::internal::GetCapturedStderr();
    platform::setDebugLogEnabled(false);

    EXPECT_NE(log.find("phone=13800000000"), std::string::npos) << log;
    // The phone is logged in clear, while the password, the mixed-case newPassWord and accessTOKEN
    // values and the stored session S-9 must not appear.
    for (const char* secret : {"p4ssw0rd", "n3w", "tok", "S-9"}) EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}
