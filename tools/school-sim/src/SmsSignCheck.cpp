#include "SmsSignCheck.h"

#include "SimRequest.h"
#include "views/login/SmsSign.h"

namespace schoolsim {

std::optional<SimReply> SmsSignCheck::refusal(const SimRequest& request)
{
    if (request.path != kPath) return std::nullopt;
    if (request.hasField("sign") && request.field("sign") == SmsSign::sign(request.field("phone")))
        return std::nullopt;
    return SimReply::json(std::string(R"({"STATUS":1,"ERRCODE":1,"ERRMSG":")") + kRefusalMessage + "\"}");
}

}  // namespace schoolsim
