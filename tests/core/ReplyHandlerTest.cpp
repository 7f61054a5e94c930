/*
 * Checks how ReplyHandler sorts a finished request's reply into an Outcome, and what the user then
 * sees under the owner's Rules. Each test scripts the simulated server for kPath and sends a
 * signed-in request with a tag. It then pumps the event loop until the owner has recorded a final
 * reply and checks the outcome, the tag, the toast tip and the alert list. HandlingOwner runs the
 * full handling with tips and alerts, while ReadingOwner only reads. Loops over cases reset the
 * interface state after each case so one case's tip or alert cannot leak into the next. Further
 * tests cover the masked, length-bounded log line and the layout bound on long failure tips.
 */
#include "CoreSimTest.h"

#include "SimFixtures.h"
#include "core/ReplyHandler.h"
#include "core/SecretMask.h"
#include "core/ServerRequest.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/Log.h"
#include "platform/net/TransferLimits.h"
#include "platform/ui/AlertView.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/Label.h"
#include "platform/ui/ToastCenter.h"
#include "support/LongNoticeTexts.h"

using platform::AlertView;
using platform::FormRequest;
using platform::ToastCenter;
using platform::Value;
using schoolsim::SimReply;
using schoolsim::SimScript;
using Outcome = ReplyHandler::Outcome;
using Rules = ReplyHandler::Rules;

namespace {

// The one path every test both scripts and sends to, so the scripted reply is the one that answers
// the request.
const char* kPath = "app/course/get_course_list.action";

std::string withoutLineBreaks(std::string text)
{
    // Removes every CR and LF, including those inside JSON string values, so "two\nlines" becomes
    // "twolines".
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

// A screen's handleRequest that runs the standard handling and keeps what it left to do.
class HandlingOwner : public platform::RequestOwner {
public:
    // Default-constructed Rules are the "plain" rules used by most cases.
    explicit HandlingOwner(Rules rules = {}) : rules_(rules) {}
    void handleRequest(FormRequest& request) override
    {
        // With cleansLineBreaks set, handle is given the stripped body to parse instead of the
        // request's own response text.
        auto reply = cleansLineBreaks ? ReplyHandler::handle(request, rules_, withoutLineBreaks(request.responseText()))
                                      : ReplyHandler::handle(request, rules_);
        // Pending replies are not counted, so finals counts only finished replies; check expects
        // exactly one.
        if (reply.outcome == Outcome::Pending) return;
        ++finals;
        last = reply;
    }
    // Like the screens that take line breaks out of a body before they read it.
    bool cleansLineBreaks = false;
    // Tests pump until this is above zero, and check asserts it is still 1 after further pumping,
    // so a second final call would fail the test.
    int finals = 0;
    ReplyHandler::Reply last;

private:
    Rules rules_;
};

// An owner with failure handling of its own: it only reads.
class ReadingOwner : public platform::RequestOwner {
public:
    void handleRequest(FormRequest& request) override
    {
        // read classifies the reply without showing any tip or alert, and ReadingAloneShowsNothing
        // relies on that.
        auto reply = ReplyHandler::read(request);
        if (reply.outcome == Outcome::Pending) return;
        ++finals;
        last = reply;
    }
    int finals = 0;
    ReplyHandler::Reply last;
};

// check compares both the toast text and its kind, so a case with no tip needs both "" and
// Kind::None.
struct Expected {
    Outcome outcome;
    std::string tip;   // "" when no tip shows
    ToastCenter::Kind tipKind = ToastCenter::Kind::None;
};

}  // namespace

class ReplyHandlerTest : public CoreSimTest {
protected:
    void SetUp() override
    {
        CoreSimTest::SetUp();
        // Gives the signed-in request an own record (id 7, sessionId "S") to be built from.
        LoginStore::replaceOwnRecord(Value::dict({{"id", 7}, {"sessionId", "S"}}));
    }

    // Sends one request answered with the script and checks what the user sees.
    ReplyHandler::Reply check(SimScript script, const Rules& rules, const Expected& expected)
    {
        // Scripts the reply before sending, because the request is answered only while the loop is
        // pumped.
        http().script(kPath, std::move(script));
        // A loading tip is shown first, so an expected tip of "" proves the handling dismissed it
        // rather than merely never showing one.
        ToastCenter::shared().showLoading("正在加载");
        HandlingOwner owner(rules);
        ServerRequest::signedIn(&owner, kPath).send(9528);
        EXPECT_TRUE(pumpUntil([&] { return owner.finals > 0; }));
        // Extra pumping after the first final reply gives a duplicate handling call or a late
        // alert time to appear.
        pumpFor(20);
        EXPECT_EQ(owner.finals, 1);
        EXPECT_EQ(owner.last.outcome, expected.outcome);
        // The tag passed to send must come back unchanged in the reply.
        EXPECT_EQ(owner.last.tag, 9528);
        EXPECT_TRUE(AlertView::shownAlerts().empty()) << "no alert but for a transport failure";
        EXPECT_EQ(ToastCenter::shared().text(), expected.tip);
        EXPECT_EQ(ToastCenter::shared().kind(), expected.tipKind);
        return owner.last;
    }

    // Wraps JSON text as a JSON reply with the simulator's default HTTP status.
    static SimScript body(const std::string& json) { return SimScript::replyWith(SimReply::json(json)); }
};

TEST_F(ReplyHandlerTest, TransportFailureShowsTheNetworkAlertExactlyOnce)
{
    // The dropped connection gives the owner no reply at all.
    http().script(kPath, SimScript::drop());
    ToastCenter::shared().showLoading("正在加载");
    HandlingOwner owner;
    ServerRequest::signedIn(&owner, kPath).send(9527);
    ASSERT_TRUE(pumpUntil([&] { return owner.finals > 0; }));
    pumpFor(20);

    EXPECT_EQ(owner.last.outcome, Outcome::Failed);
    // The loading tip shown before sending must be dismissed on failure.
    EXPECT_FALSE(ToastCenter::shared().isShowing()) << "the loading tip goes";
    auto alerts = AlertView::shownAlerts();
    // Exactly one alert, not one per handling call, with a single button; pressing that button
    // empties the alert list.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), "网络不给力，请检查网络");
    EXPECT_EQ(alerts[0]->buttonTitles(), (std::vector<std::string>{"确定"}));
    EXPECT_TRUE(alerts[0]->pressButton("确定"));
    EXPECT_TRUE(AlertView::shownAlerts().empty());
}

TEST_F(ReplyHandlerTest, RefusedRequestIsReportedAsATransportFailure)
{
    // With the school cleared and no script for the path, the owner still ends with Failed and one
    // alert, exactly as for a dropped connection.
    LoginStore::setSchool(Value());
    HandlingOwner owner;
    ServerRequest::signedIn(&owner, kPath).send(9527);
    ASSERT_TRUE(pumpUntil([&] { return owner.finals > 0; }));
    EXPECT_EQ(owner.last.outcome, Outcome::Failed);
    EXPECT_EQ(AlertView::shownAlerts().size(), 1u);
}

TEST_F(ReplyHandlerTest, OwnersThatStaySilentOnFailureOnlyDismissTheTip)
{
    http().script(kPath, SimScript::drop());
    ToastCenter::shared().showLoading("正在加载...");
    Rules rules;
    // DismissTipOnly removes the tip on a transport failure but shows no alert.
    rules.failure = Rules::OnFailure::DismissTipOnly;
    HandlingOwner owner(rules);
    ServerRequest::signedIn(&owner, kPath).send(1);
    ASSERT_TRUE(pumpUntil([&] { return owner.finals > 0; }));
    EXPECT_EQ(owner.last.outcome, Outcome::Failed);
    EXPECT_FALSE(ToastCenter::shared().isShowing());
    EXPECT_TRUE(AlertView::shownAlerts().empty());
}

TEST_F(ReplyHandlerTest, StatusRules)
{
    using Kind = ToastCenter::Kind;
    Rules plain;
    Rules account;
    // Account-screen rules pass over 110 whether it comes in STATUS or in ERRCODE.
    account.pass110 = Rules::Pass110::StatusOrErrorCode;
    Rules statusOnly;
    // These rules pass over 110 only when it is the STATUS, so an ERRCODE of 110 is reported like
    // any other failure.
    statusOnly.pass110 = Rules::Pass110::Status;
    Rules messageTip;
    // Shows ERRMSG as a Message-kind tip instead of a Failure-kind one.
    messageTip.failureTip = Rules::FailureTip::Message;
    Rules silent;
    silent.failureTip = Rules::FailureTip::None;

    struct Case {
        const char* what;
        const char* json;
        Rules rules;
        Expected expected;
    };
    // Also covers STATUS given as a string ("2" counts as no data), and a STATUS 500 body sent
    // with HTTP 500 whose ERRMSG is still shown as a failure tip.
    const Case cases[] = {
        {"success", R"({"STATUS":0,"result":[1]})", plain, {Outcome::Success, ""}},
        {"no data, never a tip", R"({"STATUS":2,"ERRMSG":"暂无数据"})", plain, {Outcome::NoData, ""}},
        {"no data on an account screen", R"({"STATUS":"2","ERRMSG":"暂无数据"})", account, {Outcome::NoData, ""}},
        {"failure", R"({"STATUS":1,"ERRCODE":3,"ERRMSG":"密码错误"})", plain,
         {Outcome::ServerFailed, "密码错误", Kind::Failure}},
        {"failure as a message tip", R"({"STATUS":1,"ERRMSG":"已存在"})", messageTip,
         {Outcome::ServerFailed, "已存在", Kind::Message}},
        {"failure on a silent screen", R"({"STATUS":1,"ERRMSG":"x"})", silent, {Outcome::ServerFailed, ""}},
        {"110 silent on account screens", R"({"STATUS":110,"ERRMSG":"登录超时"})", account, {Outcome::PassedOver, ""}},
        {"ERRCODE 110 silent on account screens", R"({"STATUS":1,"ERRCODE":110,"ERRMSG":"x"})", account,
         {Outcome::PassedOver, ""}},
        {"ERRCODE 110 reported where only STATUS counts", R"({"STATUS":1,"ERRCODE":110,"ERRMSG":"x"})", statusOnly,
         {Outcome::ServerFailed, "x", Kind::Failure}},
        {"110 reported elsewhere", R"({"STATUS":110,"ERRMSG":"登录超时"})", plain,
         {Outcome::ServerFailed, "登录超时", Kind::Failure}},
        {"a failure status sent with HTTP 500 still reaches the screen", nullptr, plain,
         {Outcome::ServerFailed, "服务器错误", Kind::Failure}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A null json selects the case where the body carries a failure status and the HTTP status
        // is 500 as well.
        SimScript script = c.json ? body(c.json)
                                  : SimScript::replyWith(SimReply::json(R"({"STATUS":500,"ERRMSG":"服务器错误"})", 500));
        check(std::move(script), c.rules, c.expected);
        // Clears toasts and alerts so the next check starts from an empty screen.
        platform::resetInterfaceState();
    }
}

// Whatever the HTTP layer made of it, a body that is no JSON object is a failed request: the
// owner's failure handling, never a success without data.
TEST_F(ReplyHandlerTest, ABodyThatIsNoJsonObjectIsAFailedRequest)
{
    Rules quiet;
    quiet.failure = Rules::OnFailure::DismissTipOnly;
    struct Case {
        const char* what;
        SimReply reply;
    };
    // Covers an HTML page, an empty body, a truncated object, a top-level array, a bare number,
    // and an HTML page sent with 503.
    const Case cases[] = {
        {"an HTML error page", SimReply::text("<html><body><h1>502 Bad Gateway</h1></body></html>")},
        {"an empty body", SimReply::json("")},
        {"a cut-off reply", SimReply::json(R"({"STATUS":0,"result":[{"id":1)")},
        {"a list", SimReply::json(R"([{"STATUS":0,"result":[]}])")},
        {"a bare number", SimReply::json("0")},
        {"a page sent with an error status", SimReply::text("<html>busy</html>", "text/html", 503)},
    };
    for (const Case& c : cases) {
        // Each body runs once under default rules, which show the network alert, and once under
        // quiet rules, which show none.
        for (bool alerts : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (alerts ? ", alerting owner" : ", quiet owner"));
            http().script(kPath, SimScript::replyWith(c.reply));
            ToastCenter::shared().showLoading("正在加载");
            HandlingOwner owner(alerts ? Rules() : quiet);
            ServerRequest::signedIn(&owner, kPath).send(9528);
            ASSERT_TRUE(pumpUntil([&] { return owner.finals > 0; }));
            EXPECT_EQ(owner.last.outcome, Outcome::Failed);
            EXPECT_EQ(owner.last.tag, 9528);
            // Not even the truncated reply yields partial data: the result stays absent.
            EXPECT_TRUE(owner.last.envelope.result().isAbsent());
            EXPECT_FALSE(ToastCenter::shared().isShowing()) << "the loading tip goes";
            auto shown = AlertView::shownAlerts();
            // One alert exactly when the owner alerts, and none for the quiet owner.
            ASSERT_EQ(shown.size(), alerts ? 1u : 0u);
            if (alerts) {
                // The alert text is the same constant a transport failure shows.
                EXPECT_EQ(shown[0]->message(), ReplyHandler::kNetworkAlert);
            }
            platform::resetInterfaceState();
        }
    }
}

// Owners with failure handling of their own read the reply without anything shown.
TEST_F(ReplyHandlerTest, ReadingAloneShowsNothing)
{
    struct Case {
        const char* what;
        SimScript script;
        Outcome outcome;
    };
    const Case cases[] = {
        {"page", SimScript::replyWith(SimReply::text("<html>oops</html>")), Outcome::Failed},
        {"lost connection", SimScript::drop().always(), Outcome::Failed},
        {"failing status", body(R"({"STATUS":1,"ERRMSG":"x"})"), Outcome::ServerFailed},
        {"no data", body(R"({"STATUS":2})"), Outcome::NoData},
        {"success", body(R"({"STATUS":0,"result":{"id":4}})"), Outcome::Success},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the earlier case's script so only this case's script answers the path.
        http().clearScripts();
        http().script(kPath, c.script);
        // A tip set before sending must survive unchanged, which proves read neither replaces nor
        // dismisses it.
        ToastCenter::shared().showMessage("已发送");
        ReadingOwner owner;
        ServerRequest::signedIn(&owner, kPath).send(10);
        ASSERT_TRUE(pumpUntil([&] { return owner.finals > 0; }));
        EXPECT_EQ(owner.last.outcome, c.outcome);
        // The id is read only when succeeded() is true; other outcomes compare -1 with -1.
        EXPECT_EQ(owner.last.succeeded() ? owner.last.envelope.result()["id"].toInt() : -1,
                  c.outcome == Outcome::Success ? 4 : -1);
        EXPECT_EQ(ToastCenter::shared().text(), "已发送");
        EXPECT_TRUE(AlertView::shownAlerts().empty());
        platform::resetInterfaceState();
    }
}

// An owner that takes the line breaks out of a body first hands the rule what is left.
TEST_F(ReplyHandlerTest, ACleanedBodyIsReadAsCleaned)
{
    // The CRLF between members is legal JSON whitespace, but the raw LF inside the string value is
    // not, so the body parses only once it is cleaned.
    const std::string raw = "{\"STATUS\":0,\r\n\"result\":\"two\nlines\"}";
    for (bool cleans : {true, false}) {
        SCOPED_TRACE(cleans ? "cleaned" : "as received");
        http().script(kPath, SimScript::replyWith(SimReply::json(raw)));
        HandlingOwner owner;
        owner.cleansLineBreaks = cleans;
        ServerRequest::signedIn(&owner, kPath).send(9527);
        ASSERT_TRUE(pumpUntil([&] { return owner.finals > 0; }));
        // Raw line breaks inside a text are no JSON; taken out, the reply parses.
        EXPECT_EQ(owner.last.outcome, cleans ? Outcome::Success : Outcome::Failed);
        // Cleaned, the result is the text "twolines"; as received, the reply fails, the result
        // text is "", and default rules show one alert.
        EXPECT_EQ(owner.last.envelope.result().toText(), cleans ? "twolines" : "");
        EXPECT_EQ(AlertView::shownAlerts().size(), cleans ? 0u : 1u);
        platform::resetInterfaceState();
    }
}

TEST_F(ReplyHandlerTest, EnvelopeKeepsFurtherKeys)
{
    // Keys beyond STATUS and result stay reachable through the envelope's subscript, nested ones
    // included, and statusText renders the numeric 0 as "0".
    auto reply = check(body(R"({"STATUS":0,"result":{"id":3},"downloadType":"pdf","INFO":{"v":"2"}})"), {},
                       {Outcome::Success, ""});
    EXPECT_EQ(reply.envelope.result()["id"].toInt(), 3);
    EXPECT_EQ(reply.envelope["downloadType"].toText(), "pdf");
    EXPECT_EQ(reply.envelope["INFO"]["v"].toText(), "2");
    EXPECT_EQ(reply.envelope.statusText(), "0");
}

TEST_F(ReplyHandlerTest, LoggedReplyMasksSecrets)
{
    // Both secrets start with "SECRET", so one search covers the sessionId and the token nested
    // inside a list.
    http().script(kPath, body(R"({"STATUS":0,"result":{"id":1,"sessionId":"SECRET-S","list":[{"token":"SECRET-T"}]}})"));
    // Debug logging is switched on and stderr captured only around this request, then switched off
    // again before the checks.
    platform::setDebugLogEnabled(true);
    testing::internal::CaptureStderr();
    HandlingOwner owner;
    ServerRequest::signedIn(&owner, kPath).send(9527);
    EXPECT_TRUE(pumpUntil([&] { return owner.finals > 0; }));
    std::string log = testing::internal::GetCapturedStderr();
    platform::setDebugLogEnabled(false);
    // The unmasked id shows that the reply was logged at all, and not just suppressed.
    EXPECT_NE(log.find("\"id\":1"), std::string::npos) << log;
    EXPECT_EQ(log.find("SECRET"), std::string::npos) << log;
}

// A reply of 15 MB (a school's exam lists) is logged as the start of the value read already,
// masked, with its length: the log neither reads the body again nor writes it out whole.
TEST_F(ReplyHandlerTest, ALargeReplysLogLineIsItsMaskedHeadAndLength)
{
    // ERRMSG and sessionId come before STATUS, so the head of the log holds a secret to mask.
    std::string big = R"({"ERRMSG":"","sessionId":"SECRET-S","STATUS":0,"result":[)";
    const std::string padding(140, 'x');
    // Rows of about 180 bytes are appended until the body reaches 15 megabytes; row 0 gets no
    // leading comma.
    for (int row = 0; big.size() < 15 * platform::TransferLimits::kMegabyte; ++row)
        big += std::string(row ? "," : "") + R"({"token":"SECRET-T","id":)" + std::to_string(row) + R"(,"text":")" + padding + "\"}";
    big += "]}";
    // The body must stay under the JSON reply limit so the request parses it, rather than failing
    // on size.
    ASSERT_LT(big.size(), platform::TransferLimits::kJsonReplyBytes);
    http().script(kPath, body(big));
    // This owner only notes completion and never calls ReplyHandler, so the read below is the
    // first handling and is captured in the log alone.
    struct KeepingOwner : platform::RequestOwner {
        bool done = false;
        void handleRequest(FormRequest& request) override { done = done || request.succeeded() || request.failed(); }
    } owner;
    auto request = ServerRequest::signedIn(&owner, kPath).send(9529);
    ASSERT_TRUE(pumpUntil([&] { return owner.done; }));
    // The request keeps its parsed value, and the log is expected to be built from it.
    ASSERT_NE(request->parsedResponse(), nullptr);
    // What the log shows comes from the value read, not from the body read again.
    request->parsedResponse()->set("ERRMSG", Value("value read once"));

    platform::setDebugLogEnabled(true);
    testing::internal::CaptureStderr();
    // Only this read runs while stderr is captured.
    ReplyHandler::Reply reply = ReplyHandler::read(*request);
    std::string log = testing::internal::GetCapturedStderr();
    platform::setDebugLogEnabled(false);

    EXPECT_TRUE(reply.succeeded());
    EXPECT_EQ(log.find('\n'), log.size() - 2) << "one line";   // debugLog ends it once more
    // The log line stays within the masked head's size plus 256 bytes for its prefix and the
    // length note, far below the 15 MB body.
    EXPECT_LT(log.size(), SecretMask::kReplyHeadBytes + 256);
    // The head keeps the body's key order, shows the changed ERRMSG, and masks both the top-level
    // sessionId and the first row's token.
    EXPECT_NE(log.find(R"({"ERRMSG":"value read once","sessionId":"***","STATUS":0,"result":[{"token":"***","id":0)"),
              std::string::npos)
        << log.substr(0, 300);
    EXPECT_EQ(log.find("SECRET"), std::string::npos);
    // The length note gives the byte count of the whole body, not of the head.
    EXPECT_NE(log.find("(" + std::to_string(big.size()) + " bytes in all)"), std::string::npos) << log.substr(log.size() - 200);
}

// A server's ERRMSG shows as a tip of at most four lines at most the tip's width, however long
// it is, laid out from a bounded head of it and ending in "…" when cut; a short one, and the
// longest tips the screens give, show whole as before.
TEST_F(ReplyHandlerTest, AFailureTipIsAtMostFourLinesOfABoundedHead)
{
    struct Case {
        const char* what;
        std::string message;
        bool whole;   // shown uncut
    };
    std::vector<Case> cases = {
        {"a short one", "密码错误", true},
        {"the longest tip a screen gives", "资源加载失败，请检查网络或者资源是否存在!", true},
        {"an update's failure", "更新接口返回数据JSON解析失败!", true},
    };
    // A megabyte of marks on one letter among them: it fills no line, so only the head's cut
    // keeps its layout small.
    for (LongNoticeText& text : longNoticeTexts()) cases.push_back({text.what, std::move(text.text), false});
    const platform::Font font = platform::Font::system(14);
    // Height of one 14-point system line, used for the four-line bounds below.
    const double lineHeight = platform::TextMeasurer::lineHeight(font);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        http().script(kPath, body(platform::JsonCodec::serialize(Value::dict({{"STATUS", 1}, {"ERRMSG", c.message}}))));
        HandlingOwner owner;
        // Counter taken just before sending, so the difference counts only the layout done for
        // this tip and the snapshot.
        const size_t laidOutBefore = platform::TextMeasurer::charactersLaidOut();
        ServerRequest::signedIn(&owner, kPath).send(1);
        ASSERT_TRUE(pumpUntil([&] { return owner.finals > 0; }));
        ASSERT_EQ(owner.last.outcome, Outcome::ServerFailed);
        ASSERT_TRUE(ToastCenter::shared().isShowing());
        // Rendering the screen lays out the tip, so that layout counts toward the bound checked
        // next.
        platform::Snapshot::ofScreen();
        EXPECT_LT(platform::TextMeasurer::charactersLaidOut() - laidOutBefore, kMostCharactersLaidOutForANotice);

        const platform::View& tip = *ToastCenter::shared().tipView();
        const platform::Label* label = nullptr;
        for (const auto& view : tip.subviews())
            if (auto* found = dynamic_cast<const platform::Label*>(view.get())) label = found;
        ASSERT_NE(label, nullptr);
        // The failure tip: its icon, the gap, the lines and a padding of 12 around.
        EXPECT_LE(tip.frame().width, 200 + 2 * 12);
        EXPECT_LE(label->frame().height, 4 * lineHeight + 0.01);
        // Icon 37, gap 8, four lines, padding 24; the 0.01 absorbs floating-point rounding.
        EXPECT_LE(tip.frame().height, 37 + 8 + 4 * lineHeight + 2 * 12 + 0.01);
        if (!c.whole) {
            EXPECT_TRUE(label->text().ends_with("…")) << label->text().substr(0, 200);
            // Four times 400 bytes of head, plus the 3 bytes that "…" takes in UTF-8.
            EXPECT_LE(label->text().size(), 4 * 400 + 3) << "a bounded head";
        }
        if (c.whole) {
            EXPECT_EQ(ToastCenter::shared().text(), c.message);
            // An uncut message has exactly the height it measures at width 200 with no height
            // limit, so short tips are neither cut nor shrunk.
            EXPECT_EQ(label->frame().height, platform::TextMeasurer::textSize(c.message, font, {200, platform::TextMeasurer::kNoLimit}).height);
        }
        // Dismisses the tip so the next case's isShowing check sees only its own tip.
        ToastCenter::shared().dismiss();
    }
}
