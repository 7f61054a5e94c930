#include "platform/web/WebAddress.h"

#include <litehtml.h>
#include <litehtml/url.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace platform {

namespace {

std::string trimmed(const std::string& text)
{
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto begin = std::find_if_not(text.begin(), text.end(), blank);
    auto end = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    return begin < end ? std::string(begin, end) : std::string();
}

// The path without "." and ".." segments, as a resolved reference must be ("a/../b" is "b").
std::string withoutDotSegments(const std::string& path)
{
    std::vector<std::string> kept;
    size_t start = path.starts_with('/') ? 1 : 0;
    bool endsInDirectory = false;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string segment = path.substr(start, end - start);
        endsInDirectory = segment == "." || segment == "..";
        if (segment == "..") {
            if (!kept.empty()) kept.pop_back();
        } else if (segment != ".") {
            kept.push_back(segment);
        }
        start = end + 1;
    }
    std::string out = path.starts_with('/') ? "/" : "";
    for (size_t i = 0; i < kept.size(); ++i) out += (i ? "/" : "") + kept[i];
    if (endsInDirectory && !out.ends_with('/')) out += '/';
    return out;
}

}  // namespace

bool isWebAddress(const std::string& address)
{
    const litehtml::url parsed(trimmed(address));
    std::string scheme = parsed.scheme();
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return (scheme == "http" || scheme == "https") && parsed.has_authority();
}

std::string resolveAddress(const std::string& base, const std::string& reference)
{
    const std::string ref = trimmed(reference);
    if (base.empty()) return ref;
    const litehtml::url resolved = litehtml::resolve(litehtml::url(base), litehtml::url(ref));
    if (resolved.path().find('.') == std::string::npos) return resolved.string();
    return litehtml::url(resolved.scheme(), resolved.authority(), withoutDotSegments(resolved.path()),
                         resolved.query(), resolved.fragment())
        .string();
}

}  // namespace platform
