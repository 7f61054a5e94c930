/*
 * Runs one JSON request per call. send() encodes the parameter dictionary sorted by name, puts it
 * in a POST body or a GET query, wraps the target and callbacks in a PendingCall and starts a
 * TimedTransfer with no retries. arrive() sends a large JSON reply through OffLoopJson and
 * everything else straight to deliver(). deliver() turns the outcome into either a reply Value or
 * an error text and calls at most one of the two callbacks. The PendingCall captured by the
 * transfer's callback keeps the target alive until that point.
 */
#include "platform/net/JsonWebClient.h"

#include "platform/base/JsonCodec.h"
#include "platform/base/Log.h"
#include "platform/net/HttpText.h"
#include "platform/net/OffLoopJson.h"
#include "platform/net/TimedTransfer.h"

#include <algorithm>

namespace platform {

namespace {
constexpr const char* kWebFormType = "application/x-www-form-urlencoded; charset=utf-8";

// What the callbacks need once the reply is in; it holds the target until then.
struct PendingCall {
    std::string url;
    // Only held to keep the caller alive and never read; that is why it is type-erased.
    std::shared_ptr<void> target;
    JsonWebClient::ReplyKind replyKind;
    JsonWebClient::Success onSuccess;
    JsonWebClient::Failure onFailure;
};

bool isJsonContentType(const std::string& contentType)
{
    const auto& types = JsonWebClient::jsonContentTypes();
    // Parameters and case are ignored. For example, "Application/JSON; charset=utf-8" matches
    // "application/json".
    return std::find(types.begin(), types.end(), mediaTypeOf(contentType)) != types.end();
}

// The reply as the success callback gets it, or absent for a failure (with its reason). A
// reply parsed off the run loop comes with its value.
Value readReply(const HttpTransferResult& result, JsonWebClient::ReplyKind kind, const Value* parsed,
                std::string& error)
{
    bool jsonObject = parsed ? parsed->isDict() : isJsonObjectText(result.body);
    // Example: a 400 reply whose body is a JSON object goes on to the checks below, while a 502
    // HTML page fails with "HTTP status 502".
    if (!isSuccessStatus(result.status) && !jsonObject) {
        error = "HTTP status " + std::to_string(result.status);
        return Value();
    }
    // Raw mode skips the content-type and parse checks and returns the bytes.
    if (kind == JsonWebClient::ReplyKind::RawBytes) return Value::data(result.body);
    if (!isJsonContentType(result.contentType)) {
        error = "unexpected content type \"" + result.contentType + "\"";
        return Value();
    }
    Value reply = parsed ? *parsed : JsonCodec::parse(result.body);
    // A JSON scalar such as a bare number or string is rejected.
    if (!reply.isDict() && !reply.isArray()) {
        error = "reply is not JSON";
        return Value();
    }
    return reply;
}

void deliver(PendingCall& call, TimedTransfer::Outcome& outcome, const Value* parsed = nullptr)
{
    std::string error;
    Value reply;
    if (outcome.timedOut || !outcome.result.completed)
        error = outcome.result.error.empty() ? "transfer failed" : outcome.result.error;
    else
        reply = readReply(outcome.result, call.replyKind, parsed, error);

    // The target is released only after the callback has run.
    auto keep = std::move(call.target);
    // A callback left empty is skipped, but the target is still released.
    if (error.empty()) {
        if (call.onSuccess) call.onSuccess(reply);
    } else {
        debugLog("JSON request %s failed: %s\n", call.url.c_str(), error.c_str());
        if (call.onFailure) call.onFailure(error);
    }
}
// A large JSON reply is parsed off the run loop first; the callbacks still run on it, once.
void arrive(const std::shared_ptr<PendingCall>& call, TimedTransfer::Outcome& outcome)
{
    const auto& result = outcome.result;
    // Only a completed JSON reply of a JSON content type that is large enough to be worth it is
    // parsed off the loop.
    if (outcome.timedOut || !result.completed || call->replyKind != JsonWebClient::ReplyKind::Json ||
        !isJsonContentType(result.contentType) || !OffLoopJson::wanted(result.body.size())) {
        deliver(*call, outcome);
        return;
    }
    // The outcome is moved into a shared holder because the reference passed in ends with this
    // call. The body goes to the parser and comes back as text, so deliver() sees the same result.
    auto held = std::make_shared<TimedTransfer::Outcome>(std::move(outcome));
    std::string body = std::move(held->result.body);
    OffLoopJson::parse(std::move(body), [call, held](std::string text, Value value) {
        held->result.body = std::move(text);
        deliver(*call, *held, &value);
    });
}
}  // namespace

const std::vector<std::string>& JsonWebClient::jsonContentTypes()
{
    // text/html and text/plain are accepted too, but such a body must still parse as a JSON object
    // or array.
    static const std::vector<std::string> types = {"application/json", "text/json", "text/javascript",
                                                   "text/html", "text/plain"};
    return types;
}

void JsonWebClient::setHeader(std::string name, std::string value)
{
    // Appends a header even when one with the same name exists, unlike FormRequest::setHeader.
    headers_.emplace_back(std::move(name), std::move(value));
}

std::vector<std::pair<std::string, std::string>> JsonWebClient::orderedPairs(const Value& parameters)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& [name, value] : parameters.items())
        if (!value.isAbsent()) pairs.emplace_back(name, value.description());
    // The sort is stable, so duplicate names keep their order. Example: {b: 2, a: 1} becomes
    // "a=1&b=2".
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return pairs;
}

void JsonWebClient::post(std::shared_ptr<void> target, std::string url, const Value& parameters,
                         Success onSuccess, Failure onFailure)
{
    send(true, std::move(target), std::move(url), parameters, std::move(onSuccess), std::move(onFailure));
}

void JsonWebClient::get(std::shared_ptr<void> target, std::string url, const Value& parameters,
                        Success onSuccess, Failure onFailure)
{
    send(false, std::move(target), std::move(url), parameters, std::move(onSuccess), std::move(onFailure));
}

void JsonWebClient::send(bool post, std::shared_ptr<void> target, std::string url, const Value& parameters,
                         Success onSuccess, Failure onFailure)
{
    std::string encoded = encodeFormPairs(orderedPairs(parameters));
    // The address without the query is kept for the failure log.
    std::string shownUrl = url;
    HttpTransferPlan plan;
    plan.headers = headers_;
    plan.maxReplyBytes = TransferLimits::kJsonReplyBytes;
    if (post) {
        plan.method = HttpTransferPlan::Method::Post;
        plan.url = std::move(url);
        plan.body = std::move(encoded);
        plan.contentType = kWebFormType;
    } else {
        plan.method = HttpTransferPlan::Method::Get;
        plan.url = appendQuery(url, encoded);
    }
    auto call = std::make_shared<PendingCall>(
        PendingCall{std::move(shownUrl), std::move(target), replyKind_, std::move(onSuccess), std::move(onFailure)});
    // The returned transfer is not kept, so a call cannot be cancelled from here.
    TimedTransfer::start(std::move(plan), seconds(kTimeoutSeconds), 0,
                         [call](TimedTransfer::Outcome& outcome) { arrive(call, outcome); });
}

}  // namespace platform
