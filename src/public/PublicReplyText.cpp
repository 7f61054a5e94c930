/*
 * Cleans a reply body before it is read. CR and LF are removed first. A JSON object then has the
 * percent escapes of each string decoded and is serialised again; any other body is decoded whole.
 * decodedValues walks arrays and dicts recursively, and leaves that are not text pass through
 * unchanged.
 */
#include "public/PublicReplyText.h"

#include "core/BlankText.h"
#include "core/PercentEscapes.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/Value.h"

using namespace platform;

namespace {

Value decodedValues(const Value& value)
{
    if (value.isText()) {
        std::optional<std::string> decoded = PercentEscapes::decode(value.toText());
        // A decoded string also loses its line breaks. A string that fails to decode stays exactly
        // as sent.
        return decoded ? Value(PublicReplyText::withoutLineBreaks(*decoded)) : value;
    }
    if (value.isArray()) {
        Value out = Value::array();
        for (size_t i = 0; i < value.count(); ++i) out.append(decodedValues(value.at(i)));
        return out;
    }
    if (value.isDict()) {
        Value out = Value::dict();
        for (const auto& [key, entry] : value.items()) out.set(key, decodedValues(entry));
        return out;
    }
    return value;
}

}  // namespace

std::string PublicReplyText::withoutLineBreaks(std::string_view body)
{
    std::string text;
    text.reserve(body.size());
    for (char c : body)
        if (c != '\r' && c != '\n') text.push_back(c);
    return text;
}

std::optional<std::string> PublicReplyText::decodedReply(std::string_view body)
{
    if (!PercentEscapes::isUtf8(body)) return std::nullopt;
    const std::string text = withoutLineBreaks(body);
    if (BlankText::isBlank(text)) return std::nullopt;
    // Only an object takes this path. A top-level array or a plain text falls through to the
    // whole-body decode.
    if (Value parsed = JsonCodec::parse(text); parsed.isDict()) return JsonCodec::serialize(decodedValues(parsed));
    std::optional<std::string> decoded = PercentEscapes::decode(text);
    if (!decoded) return std::nullopt;
    std::string whole = withoutLineBreaks(*decoded);
    // A body that decodes to nothing but blanks gives no reply.
    if (BlankText::isBlank(whole)) return std::nullopt;
    return whole;
}
