/*
 * Sends the history requests as signed-in requests tagged kTag, with at most one extra field.
 * Replies are read with the failure tip turned off, so a failure status shows no tip. A Success
 * reply of another tag is turned into Pending, which both screen bases ignore.
 */
#include "exams/HistoryRequest.h"

#include "core/ServerRequest.h"

using platform::Value;

namespace {

ReplyHandler::Rules replyRules()
{
    ReplyHandler::Rules rules;
    rules.failureTip = ReplyHandler::Rules::FailureTip::None;
    return rules;
}

}  // namespace

void HistoryRequest::send(platform::RequestOwner* owner, const std::string& path)
{
    ServerRequest::signedIn(owner, path).send(kTag);
}

void HistoryRequest::send(platform::RequestOwner* owner, const std::string& path, const std::string& field, Value value)
{
    ServerRequest::signedIn(owner, path).field(field, std::move(value)).send(kTag);
}

ReplyHandler::Reply HistoryRequest::read(const platform::FormRequest& request)
{
    ReplyHandler::Reply reply = ReplyHandler::handle(request, replyRules());
    if (reply.outcome == ReplyHandler::Outcome::Success && reply.tag != kTag) reply.outcome = ReplyHandler::Outcome::Pending;
    return reply;
}
