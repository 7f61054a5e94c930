/*
 * Decides which addresses count as web addresses and resolves references against a base. Both trim
 * surrounding whitespace first, then use litehtml's URL parser.
 */
#include "platform/web/WebAddress.h"

#include <litehtml.h>
#include <litehtml/url.h>

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

std::string trimmed(const std::string& text)
{
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto begin = std::find_if_not(text.begin(), text.end(), blank);
    auto end = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    // An all-blank text leaves begin at or past end, giving an empty string.
    return begin < end ? std::string(begin, end) : std::string();
}

}  // namespace

bool isWebAddress(const std::string& address)
{
    const litehtml::url parsed(trimmed(address));
    std::string scheme = parsed.scheme();
    // Lowercased so that "HTTPS" passes like "https".
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    // Requiring an authority refuses forms such as "http:path" that have no host part.
    return (scheme == "http" || scheme == "https") && parsed.has_authority();
}

std::string resolveAddress(const std::string& base, const std::string& reference)
{
    const std::string ref = trimmed(reference);
    // With no base the trimmed reference is returned unresolved.
    if (base.empty()) return ref;
    return litehtml::resolve(litehtml::url(base), litehtml::url(ref)).string();
}

}  // namespace platform
