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
    // What the log shows of a reply at most: the start of its JSON text.
    static constexpr size_t kReplyHeadBytes = 4096;

    // A reply body for the log: JSON with its secrets masked, its first kReplyHeadBytes and its
    // length when longer; anything else only by its length, since an unknown body may hold
    // anything.
    static std::string replyText(std::string_view body);
    // The same of a body parsed already (absent when it is not JSON), `bodyBytes` long, without
    // reading the body again.
    static std::string replyText(const platform::Value& parsed, size_t bodyBytes);
};
