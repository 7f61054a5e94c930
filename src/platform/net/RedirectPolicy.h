#pragma once

#include "platform/net/HttpTransfer.h"

#include <optional>
#include <string>

namespace platform {

// Where a redirect may take an exchange, and what goes there. Redirects are followed by the
// transport itself (not by the HTTP library) so that each step is checked here:
// - only http and https, and never back to http once on https (a password sent over TLS must
//   not go on in plain text);
// - 301, 302 and 303 turn a POST into a GET without its body, as browsers do; 307 and 308
//   send the same request again;
// - the caller's headers (the session) go only to the host they were meant for: a step to
//   another host drops them.
class RedirectPolicy {
public:
    static constexpr int kMostRedirects = 10;

    static bool isRedirectStatus(long status);
    // The exchange to send next, or nothing (with the reason) when the step is refused.
    static std::optional<HttpTransferPlan> follow(const HttpTransferPlan& current, long status,
                                                  const std::string& location, std::string* why = nullptr);
};

}  // namespace platform
