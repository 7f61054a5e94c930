/*
 * Turns a finished form request into an outcome and, in showOutcome, tells the user as the given
 * rules say: a network alert, a toast with the server's message, or just dismissing the current
 * toast. read only classifies the reply; handle reads it and then shows the outcome.
 */
#include "core/ReplyHandler.h"

#include "core/SecretMask.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/Log.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/AlertBox.h"
#include "platform/ui/ToastCenter.h"

#include <optional>

using platform::FormRequest;
using platform::ToastCenter;
using Rules = ReplyHandler::Rules;

ReplyHandler::Reply ReplyHandler::read(const FormRequest& request)
{
    // Uses the body the request parsed already; the cleaned-text overload passes none, so its text
    // is parsed instead.
    return read(request, request.responseText(), request.parsedResponse());
}

ReplyHandler::Reply ReplyHandler::read(const FormRequest& request, std::string_view cleanedText)
{
    return read(request, cleanedText, nullptr);
}

ReplyHandler::Reply ReplyHandler::read(const FormRequest& request, std::string_view text, const platform::Value* parsed)
{
    Reply reply;
    reply.tag = request.tag();
    if (request.failed()) {
        reply.outcome = Outcome::Failed;
        return reply;
    }
    // A request that has neither failed nor succeeded returns with no outcome set here.
    if (!request.succeeded()) return reply;

    const platform::Value body = parsed ? *parsed : platform::JsonCodec::parse(text);
    // The log shows the value read here, never the body read again.
    if (platform::debugLogEnabled())
        platform::debugLog("reply %s tag %d: %s\n", SecretMask::addressText(request.url()).c_str(), request.tag(),
                           SecretMask::replyText(body, text.size()).c_str());
    std::optional<ReplyEnvelope> envelope = ReplyEnvelope::of(body);
    // A body that is not an object, such as an error page, counts as a failed request, so it never
    // reads as STATUS 0.
    if (!envelope) {
        reply.outcome = Outcome::Failed;
        return reply;
    }
    reply.envelope = std::move(*envelope);
    // STATUS 0 gives Success, 2 gives NoData, and any other value gives ServerFailed.
    int status = reply.envelope.status();
    if (status == ReplyEnvelope::kStatusSuccess)
        reply.outcome = Outcome::Success;
    else if (status == ReplyEnvelope::kStatusNoData)
        reply.outcome = Outcome::NoData;
    else
        reply.outcome = Outcome::ServerFailed;
    return reply;
}

ReplyHandler::Reply ReplyHandler::handle(const FormRequest& request) { return handle(request, Rules()); }

ReplyHandler::Reply ReplyHandler::handle(const FormRequest& request, const Rules& rules)
{
    return showOutcome(read(request), rules);
}

ReplyHandler::Reply ReplyHandler::handle(const FormRequest& request, const Rules& rules, std::string_view cleanedText)
{
    return showOutcome(read(request, cleanedText), rules);
}

ReplyHandler::Reply ReplyHandler::showOutcome(Reply reply, const Rules& rules)
{
    switch (reply.outcome) {
    case Outcome::Pending: break;
    case Outcome::Failed:
        if (rules.failure == Rules::OnFailure::Alert)
            showNetworkAlert();
        else
            dismissTip();
        break;
    case Outcome::ServerFailed:
        // The current tip is dismissed before a new one is shown or the reply is passed over.
        dismissTip();
        // A passed-over 110 is reported as PassedOver, so the caller can tell it apart from a
        // failure that was shown.
        if (passesOver(reply.envelope, rules.pass110))
            reply.outcome = Outcome::PassedOver;
        else
            showTip(rules.failureTip, reply.envelope.errorMessage());
        break;
    case Outcome::Success:
    case Outcome::NoData:
    case Outcome::PassedOver: dismissTip(); break;
    }
    return reply;
}

void ReplyHandler::showNetworkAlert()
{
    // The current toast is dismissed so that it does not stay up beside the alert.
    dismissTip();
    platform::AlertBox::showMessage(kNetworkAlert);
}

void ReplyHandler::dismissTip() { ToastCenter::shared().dismiss(); }

void ReplyHandler::showTip(Rules::FailureTip kind, const std::string& text)
{
    switch (kind) {
    case Rules::FailureTip::Failure: ToastCenter::shared().showFailure(text); break;
    case Rules::FailureTip::Message: ToastCenter::shared().showMessage(text); break;
    case Rules::FailureTip::None: break;
    }
}

bool ReplyHandler::passesOver(const ReplyEnvelope& envelope, Rules::Pass110 rule)
{
    // With STATUS 1 and ERRCODE 110, rule Status gives false and StatusOrErrorCode gives true.
    bool byStatus = envelope.status() == ReplyEnvelope::kStatusPassedOver;
    bool byCode = envelope.errorCode() == ReplyEnvelope::kStatusPassedOver;
    switch (rule) {
    case Rules::Pass110::Never: return false;
    case Rules::Pass110::Status: return byStatus;
    case Rules::Pass110::ErrorCode: return byCode;
    case Rules::Pass110::StatusOrErrorCode: return byStatus || byCode;
    }
    return false;
}
