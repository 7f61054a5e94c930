/*
 * Runs the standard handling and steps in only when it ends with NoData. An envelope that passes
 * over error code 110 becomes PassedOver. Anything else becomes ServerFailed, with the server's
 * message shown under the failure tip.
 */
#include "views/login/AccountReply.h"

using Rules = ReplyHandler::Rules;

ReplyHandler::Reply AccountReply::handle(const platform::FormRequest& request, const Rules& rules)
{
    ReplyHandler::Reply reply = ReplyHandler::handle(request, rules);
    if (reply.outcome != ReplyHandler::Outcome::NoData) return reply;
    if (ReplyHandler::passesOver(reply.envelope, Rules::Pass110::ErrorCode)) {
        reply.outcome = ReplyHandler::Outcome::PassedOver;
    } else {
        reply.outcome = ReplyHandler::Outcome::ServerFailed;
        ReplyHandler::showTip(rules.failureTip, reply.envelope.errorMessage());
    }
    return reply;
}
