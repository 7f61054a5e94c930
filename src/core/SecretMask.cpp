/*
 * Masks secrets for the debug log. isSecretName decides by a case-insensitive substring match, and
 * formText, addressText, masked and replyText apply it to form pairs, query strings, values and
 * reply bodies. Only the value is replaced by kMasked; the name is kept.
 */
#include "core/SecretMask.h"

#include "platform/base/JsonCodec.h"

#include <algorithm>
#include <cctype>

using platform::JsonCodec;
using platform::Value;

bool SecretMask::isSecretName(std::string_view name)
{
    // Lowercasing the copy lets one lowercase list match "validCode" or "sessionId"; as
    // substrings, names such as "oldPwd" or "tokenExpiry" are masked too.
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* word : {"password", "pwd", "validcode", "session", "token"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

std::string SecretMask::formText(const std::vector<std::pair<std::string, std::string>>& pairs)
{
    std::string text;
    for (const auto& [name, value] : pairs) {
        if (!text.empty()) text += '&';
        text += name;
        text += '=';
        text += isSecretName(name) ? kMasked : value;
    }
    return text;
}

Value SecretMask::masked(const Value& value)
{
    if (value.isDict()) {
        Value copy = Value::dict();
        for (const auto& [key, item] : value.items())
            copy.set(key, isSecretName(key) ? Value(kMasked) : masked(item));
        return copy;
    }
    if (value.isArray()) {
        Value copy = Value::array();
        for (const Value& item : value.elements()) copy.append(masked(item));
        return copy;
    }
    return value;
}

std::string SecretMask::replyText(std::string_view body) { return replyText(JsonCodec::parse(body), body.size()); }

std::string SecretMask::replyText(const Value& parsed, size_t bodyBytes)
{
    const std::string length = std::to_string(bodyBytes) + " bytes";
    // Only a top-level dict or array counts as JSON; a 12-byte bare number gives "(12 bytes, not
    // JSON)".
    if (!parsed.isDict() && !parsed.isArray()) return "(" + length + ", not JSON)";
    // serializeHead masks as it writes, so the text is cut at kReplyHeadBytes with its secrets
    // already replaced.
    JsonCodec::Head head = JsonCodec::serializeHead(parsed, kReplyHeadBytes, isSecretName, kMasked);
    if (head.whole) return std::move(head.text);
    // A 10000-byte reply gives its head followed by "... (10000 bytes in all)".
    return head.text + "... (" + length + " in all)";
}

std::string SecretMask::addressText(std::string_view address)
{
    size_t query = address.find('?');
    if (query == std::string_view::npos) return std::string(address);
    std::string text(address.substr(0, query + 1));
    std::string_view rest = address.substr(query + 1);
    while (true) {
        // Pairs end at '&' or '#'. After '#' the fragment is copied as it is, unmasked.
        size_t end = rest.find_first_of("&#");
        std::string_view pair = rest.substr(0, end);
        size_t equals = pair.find('=');
        // A pair without '=' is kept whole. Example: "a?token=x&page=2#f" becomes
        // "a?token=***&page=2#f".
        if (equals != std::string_view::npos && isSecretName(pair.substr(0, equals)))
            (text += pair.substr(0, equals + 1)) += kMasked;
        else
            text += pair;
        if (end == std::string_view::npos) break;
        text += rest[end];
        if (rest[end] == '#') {
            text += rest.substr(end + 1);
            break;
        }
        rest = rest.substr(end + 1);
    }
    return text;
}
