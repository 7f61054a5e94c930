/*
 * Text helpers shared by the HTTP clients: percent-encoding and form bodies, joining a query onto
 * an address, reading the media type from a Content-Type value, and the success and JSON-object
 * checks for replies.
 */
#include "platform/net/HttpText.h"

#include "platform/base/JsonCodec.h"
#include "platform/base/Value.h"

#include <cctype>

namespace platform {

namespace {
bool isUnreserved(unsigned char c)
{
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
}  // namespace

std::string percentEncode(std::string_view bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // At most three output bytes for each input byte.
    out.reserve(bytes.size() * 3);
    for (unsigned char c : bytes) {
        if (isUnreserved(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // High nibble, then low nibble. Example: a space (0x20) becomes "%20" and "&" (0x26)
            // becomes "%26".
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

std::string encodeFormPairs(const FormPairs& pairs)
{
    std::string out;
    for (const auto& [name, value] : pairs) {
        // The "&" goes only between pairs, so an empty list gives an empty body.
        if (!out.empty()) out.push_back('&');
        out += percentEncode(name);
        out.push_back('=');
        out += percentEncode(value);
    }
    return out;
}

std::string appendQuery(const std::string& url, const std::string& query)
{
    if (query.empty()) return url;
    char joiner = url.find('?') == std::string::npos ? '?' : '&';
    // Examples: "a" and "y=2" give "a?y=2"; "a?x=1" gives "a?x=1&y=2"; "a?" or "a?x=1&" take the
    // query with no extra joiner.
    if (!url.empty() && (url.back() == '?' || url.back() == '&')) return url + query;
    return url + joiner + query;
}

std::string mediaTypeOf(std::string_view contentType)
{
    // With no ";" the whole value is kept; spaces around the type are trimmed next.
    std::string_view type = contentType.substr(0, contentType.find(';'));
    while (!type.empty() && std::isspace(static_cast<unsigned char>(type.front()))) type.remove_prefix(1);
    while (!type.empty() && std::isspace(static_cast<unsigned char>(type.back()))) type.remove_suffix(1);
    std::string out(type);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// True only when the whole body parses to a JSON object; an array does not count.
bool isJsonObjectText(std::string_view body) { return JsonCodec::parse(body).isDict(); }

bool isSuccessStatus(long status) { return status >= 200 && status <= 299; }

}  // namespace platform
