/*
 * Decides whether one redirect step may be taken and builds the request to send next from the
 * current one. Both addresses are parsed by libcurl's URL parser into a lowercased scheme and
 * host, and an address it cannot parse, or one missing either part, is refused. The scheme check
 * runs before anything is copied. After that the copy loses its body unless the status is 307 or
 * 308, and loses its headers when the host changes.
 */
#include "platform/net/RedirectPolicy.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

struct Origin {
    std::string scheme;
    std::string host;
};

// The cast to unsigned char keeps std::tolower defined for bytes above 127.
std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Gives an empty string when libcurl cannot supply the part. The text it hands out is copied and
// then released with curl_free.
std::string partOf(CURLU* url, CURLUPart part)
{
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text) return {};
    std::string out = lowered(text);
    curl_free(text);
    return out;
}

// The URL handle is cleaned up on every path. A parsed address without a scheme or a host counts
// as no origin at all.
std::optional<Origin> originOf(const std::string& address)
{
    CURLU* url = curl_url();
    std::optional<Origin> origin;
    if (curl_url_set(url, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK)
        origin = Origin{partOf(url, CURLUPART_SCHEME), partOf(url, CURLUPART_HOST)};
    curl_url_cleanup(url);
    if (origin && (origin->scheme.empty() || origin->host.empty())) return std::nullopt;
    return origin;
}

// Returns false so a check can return its result directly; `why` may be null.
bool refuse(std::string* why, const std::string& reason)
{
    if (why) *why = "redirect refused: " + reason;
    return false;
}

// Example: https to http is refused; http to https, or http to http, passes.
bool schemeAllowed(const Origin& from, const Origin& to, std::string* why)
{
    if (to.scheme != "http" && to.scheme != "https") return refuse(why, "not a web address");
    if (from.scheme == "https" && to.scheme != "https") return refuse(why, "from https to " + to.scheme);
    return true;
}

// Turns the copy into a plain GET by clearing the method, body, content type and multipart parts,
// so a POSTed form is not sent to the new address.
void dropBody(HttpTransferPlan& plan)
{
    plan.method = HttpTransferPlan::Method::Get;
    plan.body.clear();
    plan.contentType.clear();
    plan.multipart = false;
    plan.parts.clear();
}

}  // namespace

bool RedirectPolicy::isRedirectStatus(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::optional<HttpTransferPlan> RedirectPolicy::follow(const HttpTransferPlan& current, long status,
                                                       const std::string& location, std::string* why)
{
    std::optional<Origin> from = originOf(current.url);
    std::optional<Origin> to = originOf(location);
    if (!from || !to) {
        refuse(why, "not a web address");
        return std::nullopt;
    }
    if (!schemeAllowed(*from, *to, why)) return std::nullopt;
    HttpTransferPlan next = current;
    next.url = location;
    // Example: a POST answered with 302 goes on as a GET without a body, while a POST answered
    // with 307 is sent again with its body.
    if (status != 307 && status != 308) dropBody(next);
    // Hosts are compared lowercased and without the port, so a step to another port of the same
    // host keeps the headers.
    if (to->host != from->host) next.headers.clear();
    return next;
}

}  // namespace platform
