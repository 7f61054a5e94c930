/*
 * Posts a comment for a signed-in user: the text with the message's account id and message id,
 * tagged kTag.
 */
#include "public/PublicCommentRequest.h"

#include "core/ServerRequest.h"

using namespace platform;

void PublicCommentRequest::send(RequestOwner* owner, const Value& message, const std::string& text)
{
    ServerRequest::signedIn(owner, kPath)
        .field("content", text)
        .field("publicOrgId", message["publicOrgId"])
        .field("publicOrgMsgId", message["id"])
        .send(kTag);
}
