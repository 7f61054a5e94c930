#include "SimScript.h"

namespace schoolsim {

SimReply SimReply::json(std::string body, int status)
{
    SimReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

SimReply SimReply::text(std::string body, std::string contentType, int status)
{
    SimReply reply;
    reply.status = status;
    reply.contentType = std::move(contentType);
    reply.body = std::move(body);
    return reply;
}

SimScript SimScript::fixture() { return SimScript(); }

SimScript SimScript::replyWith(SimReply reply)
{
    // A lesson given whole is shared by the answers, as a served file is, not copied into each
    // (a standing script is copied for every request it answers).
    constexpr size_t kSharedBody = 1 << 20;
    if (reply.status == 200 && !reply.file && reply.body.size() >= kSharedBody) {
        reply.file = std::make_shared<const std::string>(std::move(reply.body));
        reply.body.clear();
    }
    SimScript script;
    script.action = Action::Reply;
    script.reply = std::move(reply);
    return script;
}

SimScript SimScript::drop()
{
    SimScript script;
    script.action = Action::Drop;
    return script;
}

SimScript SimScript::redirect(std::string location, int status)
{
    SimScript script;
    script.action = Action::Redirect;
    script.location = std::move(location);
    script.redirectStatus = status;
    return script;
}

SimScript SimScript::stalled()
{
    SimScript script;
    script.stall = true;
    return script;
}

SimScript SimScript::partialThenStall(size_t bytes)
{
    SimScript script;
    script.stallAfterPart = true;
    script.partBytes = bytes;
    return script;
}

SimScript SimScript::partialThenStallThenClose(size_t bytes)
{
    SimScript script = partialThenStall(bytes);
    script.closeAfterStall = true;
    return script;
}

SimScript SimScript::partialThenClose(size_t bytes)
{
    SimScript script;
    script.closeAfterPart = true;
    script.partBytes = bytes;
    return script;
}

SimScript SimScript::eachAnswerPartialThenClose(size_t bytes)
{
    SimScript script = partialThenClose(bytes);
    script.partOfEachAnswer = true;
    return script;
}

SimScript SimScript::endless(SimReply head, char filler)
{
    SimScript script;
    script.action = Action::Endless;
    script.reply = std::move(head);
    script.filler = filler;
    return script;
}

SimScript SimScript::sized(SimReply head, size_t bytes, char filler)
{
    SimScript script = endless(std::move(head), filler);
    script.bodyBytes = bytes;
    return script;
}

SimScript SimScript::trickle(SimReply head, std::chrono::milliseconds interval, char filler)
{
    SimScript script = endless(std::move(head), filler);
    script.trickleInterval = interval;
    return script;
}

SimScript& SimScript::after(std::chrono::milliseconds wait)
{
    delay = wait;
    return *this;
}

SimScript& SimScript::stallFirst()
{
    stall = true;
    return *this;
}

SimScript& SimScript::always()
{
    standing = true;
    return *this;
}

SimScript& SimScript::onlyForRange(std::string rangeHeader)
{
    range = std::move(rangeHeader);
    return *this;
}

}  // namespace schoolsim
