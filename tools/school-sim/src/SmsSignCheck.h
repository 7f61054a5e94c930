#pragma once

#include "SimScript.h"

#include <optional>

namespace schoolsim {

struct SimRequest;

// The school's SMS service sends a code only for a request signed as the client signs it: the
// digest of the phone number and the sign key, the key being the client's own setting (the
// simulator runs with the client's library, so both read the same setting).
class SmsSignCheck {
public:
    static constexpr const char* kPath = "app/user/send_sms.action";
    static constexpr const char* kRefusalMessage = "签名错误";

    // A failure reply (STATUS 1) for a code request whose `sign` does not match its `phone`;
    // nothing for a good one or any other path.
    static std::optional<SimReply> refusal(const SimRequest& request);
};

}  // namespace schoolsim
