/*
 * Feeds RedirectPolicy::follow a signed-in form POST for each redirect case and checks its answer.
 * The answer is either a refusal with a reason, or the next plan with its URL, whether any header
 * survives, and whether the POST method and body are kept.
 */
#include "platform/net/RedirectPolicy.h"

#include <gtest/gtest.h>

using platform::HttpTransferPlan;
using platform::RedirectPolicy;

namespace {

// The session travels only as a header, and the form body is non-empty, so header and body loss
// can each be seen.
HttpTransferPlan signedInPost(const std::string& url)
{
    HttpTransferPlan plan;
    plan.method = HttpTransferPlan::Method::Post;
    plan.url = url;
    plan.headers = {{"sessionId", "S-1"}};
    plan.body = "phone=138&password=secret";
    plan.contentType = "application/x-www-form-urlencoded";
    return plan;
}

}  // namespace

// Each step of a redirect as the transport would take it: whether it goes on, and with what.
TEST(RedirectPolicy, NeverDowngradesKeepsTheSessionOnItsHostAndResendsOnlyFor307And308)
{
    struct Case {
        const char* from;
        long status;
        const char* to;
        bool follows;
        bool keepsSession;
        bool keepsBody;
    };
    const Case cases[] = {
        {"https://school.example/a", 302, "http://school.example/b", false, false, false},
        {"https://school.example/a", 307, "http://school.example/b", false, false, false},
        {"https://school.example/a", 308, "https://school.example/b", true, true, true},
        {"https://school.example/a", 307, "https://other.example/b", true, false, true},
        {"http://school.example/a", 301, "https://school.example/b", true, true, false},
        {"http://school.example/a", 303, "http://SCHOOL.example:8080/b", true, true, false},
        {"http://school.example/a", 307, "http://127.0.0.1/b", true, false, true},
        {"http://school.example/a", 302, "ftp://school.example/b", false, false, false},
        {"http://school.example/a", 302, "file:///etc/passwd", false, false, false},
        {"http://school.example/a", 302, "not an address", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.status) + " " + c.to);
        std::string why;
        auto next = RedirectPolicy::follow(signedInPost(c.from), c.status, c.to, &why);
        ASSERT_EQ(next.has_value(), c.follows) << why;
        if (!next) {
            // Every refusal must give a reason through the out parameter.
            EXPECT_FALSE(why.empty());
            continue;
        }
        EXPECT_EQ(next->url, c.to);
        // Every header is dropped together, so an empty header list stands for a lost session.
        EXPECT_EQ(!next->headers.empty(), c.keepsSession);
        EXPECT_EQ(next->method == HttpTransferPlan::Method::Post, c.keepsBody);
        EXPECT_EQ(next->body.empty(), !c.keepsBody);
    }
}
