#include "core/ReplyHandler.h"

#include "core/SecretMask.h"
#include "platform/base/Log.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/AlertBox.h"
#include "platform/ui/ToastCenter.h"

using platform::FormRequest;
using platform::ToastCenter;
using Rules = ReplyHandler::Rules;

ReplyHandler::Reply ReplyHandler::handle(const FormRequest& request) { return handle(request, Rules()); }

ReplyHandler::Reply ReplyHandler::handle(const FormRequest& request, const Rules& rules)
{
    Reply reply;
    reply.tag = request.tag();
    if (request.failed()) {
        reply.outcome = Outcome::TransportFailed;
        if (rules.transportFailure == Rules::OnTransportFailure::Alert)
            showNetworkAlert();
        else
            dismissTip();
        return reply;
    }
    if (!request.succeeded()) return reply;

    dismissTip();
    if (platform::debugLogEnabled())
        platform::debugLog("reply %s tag %d: %s\n", SecretMask::addressText(request.url()).c_str(), request.tag(),
                           SecretMask::replyText(request.responseText()).c_str());
    reply.envelope = ReplyEnvelope::parse(request.responseText());
    int status = reply.envelope.status();
    if (status == ReplyEnvelope::kStatusSuccess) {
        reply.outcome = Outcome::Success;
    } else if (status == ReplyEnvelope::kStatusNoData) {
        reply.outcome = Outcome::NoData;
    } else if (passesOver(reply.envelope, rules.pass110)) {
        reply.outcome = Outcome::PassedOver;
    } else {
        reply.outcome = Outcome::ServerFailed;
        showTip(rules.failureTip, reply.envelope.errorMessage());
    }
    return reply;
}

void ReplyHandler::showNetworkAlert()
{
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
