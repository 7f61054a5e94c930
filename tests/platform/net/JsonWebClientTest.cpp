/*
 * Drives JsonWebClient against the simulated HTTP server and checks several things: how GET
 * queries and POST forms are built, that a set header is sent, and that the owner object stays
 * alive until its callback runs. It also checks which status, content type and body combinations
 * reach the success callback, that raw mode passes bytes through, the 60-second stall timeout, and
 * that a cross-scheme redirect fails. run sends one request and pumps the loop until either
 * callback has fired.
 */
#include "SimHttpFixture.h"

#include "platform/base/JsonCodec.h"
#include "platform/net/JsonWebClient.h"

using platform::JsonWebClient;
using platform::Value;
using schoolsim::SimReply;
using schoolsim::SimScript;

namespace {

// What a screen would be: something the callbacks must keep alive.
struct ReplyScreen {
    // Set by the success callback; failedCall is set by the failure callback, and a request should
    // set exactly one of them.
    bool replied = false;
    bool failedCall = false;
    Value reply;
    std::string error;
};

}  // namespace

class JsonWebClientTest : public SimHttpTest {
protected:
    // Runs one request and waits for either callback.
    std::shared_ptr<ReplyScreen> run(bool post, const std::string& path, const Value& parameters,
                                JsonWebClient::ReplyKind kind = JsonWebClient::ReplyKind::Json)
    {
        // The callbacks capture a raw pointer, so the screen is kept alive only by the shared_ptr
        // passed to get or post as the owner.
        auto screen = std::make_shared<ReplyScreen>();
        JsonWebClient client;
        client.setReplyKind(kind);
        auto success = [s = screen.get()](const Value& reply) {
            s->replied = true;
            s->reply = reply;
        };
        auto failure = [s = screen.get()](const std::string& error) {
            s->failedCall = true;
            s->error = error;
        };
        if (post)
            client.post(screen, url(path), parameters, success, failure);
        else
            client.get(screen, url(path), parameters, success, failure);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(pumpUntil([&] { return screen->replied || screen->failedCall; })) << path;
        return screen;
    }
};

TEST_F(JsonWebClientTest, GetQueryAndPostFormAreOrderedByFieldName)
{
    // The null "absent" entry is left out of the expected fields, and the number 7 arrives as the
    // text "7"; the fields are expected sorted as id, scheduleId, teaId.
    Value parameters = Value::dict({{"teaId", 7}, {"scheduleId", "s 1&2"}, {"id", "中"}, {"absent", Value()}});
    run(false, "app/integral/tea_open_res.action", parameters);
    // The POST address already carries a query, which stays in the URL while the parameters go
    // into the form body.
    run(true, "webservices/app_lumo.shtml?method=getMenu", parameters);

    // requestsTo matches the path without its query, as the lookup of the POST address below also
    // shows.
    auto got = http().requestsTo("app/integral/tea_open_res.action");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "GET");
    EXPECT_EQ(got[0].queryFields, (schoolsim::SimFields{{"id", "中"}, {"scheduleId", "s 1&2"}, {"teaId", "7"}}));

    auto posted = http().requestsTo("webservices/app_lumo.shtml");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].method, "POST");
    EXPECT_EQ(posted[0].queryFields, (schoolsim::SimFields{{"method", "getMenu"}}));
    EXPECT_EQ(posted[0].fields, (schoolsim::SimFields{{"id", "中"}, {"scheduleId", "s 1&2"}, {"teaId", "7"}}));
}

TEST_F(JsonWebClientTest, GetKeepsAQueryTheAddressAlreadyHas)
{
    run(false, "webservices/lumo.shtml?method=getPicInfo", Value::dict({{"courseId", "9"}}));
    auto got = http().requestsTo("webservices/lumo.shtml");
    ASSERT_EQ(got.size(), 1u);
    // The query already in the address comes first, and the new field is appended after "&".
    EXPECT_EQ(got[0].query, "method=getPicInfo&courseId=9");
}

TEST_F(JsonWebClientTest, HeaderIsSentWhenSet)
{
    auto screen = std::make_shared<ReplyScreen>();
    JsonWebClient client;
    client.setHeader("sessionId", "S-9");
    client.post(screen, url("app/user/get_myself_user_info.action"), Value::dict({{"id", 3}}),
                [s = screen.get()](const Value&) { s->replied = true; },
                [s = screen.get()](const std::string&) { s->failedCall = true; });
    ASSERT_TRUE(pumpUntil([&] { return screen->replied || screen->failedCall; }));
    auto got = http().requestsTo("app/user/get_myself_user_info.action");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].header("sessionId"), "S-9");
}

TEST_F(JsonWebClientTest, ReplyReachesItsScreenAfterTheScreenWasLeft)
{
    // A stalled script holds the request unanswered, so the client still has it when the screen is
    // dropped.
    http().script("app/course/update_course_play_data.action", SimScript::stalled());
    auto screen = std::make_shared<ReplyScreen>();
    std::weak_ptr<ReplyScreen> watch = screen;
    JsonWebClient().post(screen, url("app/course/update_course_play_data.action"), Value::dict(),
                         [s = screen.get()](const Value& reply) {
                             s->replied = true;
                             s->reply = reply;
                         },
                         nullptr);
    screen.reset();   // the screen went away; the request holds it
    ASSERT_TRUE(http().waitForRequests(1));
    // The test's own shared_ptr is gone, so only the client's hold keeps the screen alive.
    EXPECT_FALSE(watch.expired());

    http().script("app/course/update_course_play_data.action",
                  SimScript::replyWith(SimReply::json(R"({"STATUS":"0"})")));
    http().releaseStalls();
    // Once the reply has been delivered, the client drops its reference and the weak pointer
    // expires.
    ASSERT_TRUE(pumpUntil([&] { return watch.expired(); })) << "the screen is released once its callback ran";
}

struct ReplyCase {
    int status;
    std::string contentType;
    std::string body;
    bool succeeds;
};

TEST_F(JsonWebClientTest, RepliesAreJsonOfTheListedTypesWithA2xxStatusOrAnObject)
{
    // Accepted types are JSON, JavaScript, HTML and plain text, matched regardless of case and
    // parameters. Image and octet-stream types fail even with valid JSON, and so do empty or
    // unparseable bodies. A non-2xx status succeeds here only with a JSON object body: 500 with an
    // object passes, while 404 with an array fails.
    const ReplyCase cases[] = {
        {200, "application/json;charset=UTF-8", R"({"STATUS":"0"})", true},
        {200, "text/json", "[1,2]", true},
        {200, "text/javascript", R"({"a":1})", true},
        {200, "Text/HTML; charset=utf-8", R"({"a":1})", true},
        {200, "text/plain", R"({"a":1})", true},
        {200, "image/png", R"({"a":1})", false},
        {200, "application/octet-stream", R"({"a":1})", false},
        {200, "application/json", "{broken", false},
        {200, "application/json", "", false},
        {200, "text/html", "<html>portal</html>", false},
        {500, "application/json", R"({"STATUS":"1","ERRMSG":"错误"})", true},
        {502, "text/html", "<html>Bad Gateway</html>", false},
        {404, "application/json", "[1]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.contentType + " " + c.body);
        http().script("app/x.action", SimScript::replyWith(SimReply::text(c.body, c.contentType, c.status)));
        auto screen = run(true, "app/x.action", Value::dict());
        EXPECT_EQ(screen->replied, c.succeeds);
        EXPECT_EQ(screen->failedCall, !c.succeeds);
        if (c.succeeds) {
            // On success, the value handed over equals the body parsed by JsonCodec.
            EXPECT_EQ(screen->reply, platform::JsonCodec::parse(c.body));
        }
    }
}

TEST_F(JsonWebClientTest, RawModeHandsOverTheBytes)
{
    // The body is compared byte for byte, trailing CRLF included, and an octet-stream type is
    // accepted in raw mode.
    std::string body = "%7B%22INFO%22%3A%7B%7D%7D\r\n";
    http().script("app/download/get_app_version.action",
                  SimScript::replyWith(SimReply::text(body, "application/octet-stream")));
    auto screen = run(true, "app/download/get_app_version.action", Value::dict({{"appType", 2}}),
                      JsonWebClient::ReplyKind::RawBytes);
    ASSERT_TRUE(screen->replied);
    EXPECT_TRUE(screen->reply.isData());
    EXPECT_EQ(screen->reply.bytes(), body);
}

TEST_F(JsonWebClientTest, FailsAfter60SecondsWithoutProgress)
{
    http().script("app/x.action", SimScript::stalled());
    auto screen = std::make_shared<ReplyScreen>();
    JsonWebClient().get(screen, url("app/x.action"), Value::dict(), nullptr,
                        [s = screen.get()](const std::string& error) {
                            s->failedCall = true;
                            s->error = error;
                        });
    ASSERT_TRUE(http().waitForRequests(1));
    // Simulated time: at 59 seconds there is no failure yet, and the 60th second triggers it; a
    // request count of 1 shows there was no retry.
    advance(59);
    EXPECT_FALSE(screen->failedCall);
    advance(1);
    EXPECT_TRUE(screen->failedCall);
    EXPECT_EQ(http().requestCount(), 1u);
}

TEST_F(JsonWebClientTest, RedirectToAnotherSchemeFails)
{
    // A redirect from http to a file: address must end in the failure callback.
    http().script("app/x.action", SimScript::redirect("file:///etc/hostname"));
    auto screen = run(false, "app/x.action", Value::dict());
    EXPECT_TRUE(screen->failedCall);
}
