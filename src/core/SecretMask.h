#pragma once

#include "platform/base/Value.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What the debug log may show of requests and replies. The value of every field or key whose
// name holds "password", "pwd", "validCode", "session" or "token" (in any letter case) is
// replaced, so the log never carries a password, a verification code, a session id or a token.
class SecretMask {
public:
    static constexpr const char* kMasked = "***";

    static bool isSecretName(std::string_view name);
    // "name=value&name=value" in order, secret values masked (values as they are, not encoded).
    static std::string formText(const std::vector<std::pair<std::string, std::string>>& pairs);
    // An address with the values of secret query parameters masked.
    static std::string addressText(std::string_view address);
    // A deep copy with the values under secret keys masked at every depth.
    static platform::Value masked(const platform::Value& value);
    // A reply body for the log: JSON with its secrets masked; anything else only by its length,
    // since an unknown body may hold anything.
    static std::string replyText(std::string_view body);
};
