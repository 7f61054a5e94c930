// One account's message list as the public-account screens read it: percent escapes decoded
// value by value inside a JSON body, or the whole body decoded when it is no JSON as it stands.
#include "core/PercentEscapes.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/Value.h"
#include "platform/net/HttpText.h"
#include "public/PublicReplyText.h"

#include <cstdlib>
#include <string>
#include <string_view>

using namespace platform;

namespace {

void require(bool condition)
{
    if (!condition) std::abort();
}

// The reply's structure with every text the same: what decoding values may never change.
bool sameShape(const Value& a, const Value& b)
{
    if (a.isText() || b.isText()) return a.isText() && b.isText();
    if (a.isArray() || b.isArray()) {
        if (!a.isArray() || !b.isArray() || a.count() != b.count()) return false;
        for (size_t i = 0; i < a.count(); ++i)
            if (!sameShape(a.at(i), b.at(i))) return false;
        return true;
    }
    if (a.isDict() || b.isDict()) {
        if (!a.isDict() || !b.isDict() || a.count() != b.count()) return false;
        for (const auto& [key, entry] : a.items())
            if (!sameShape(entry, b[key])) return false;
        return true;
    }
    return a == b;
}

void checkDecode(std::string_view text)
{
    const std::optional<std::string> decoded = PercentEscapes::decode(text);
    if (!decoded) return;
    require(decoded->size() <= text.size() && PercentEscapes::isUtf8(*decoded));
    require(PercentEscapes::decode(percentEncode(*decoded)) == decoded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    checkDecode(body);
    const std::optional<std::string> reply = PublicReplyText::decodedReply(body);
    if (!reply) return 0;
    require(PercentEscapes::isUtf8(*reply));
    require(reply->find_first_of("\r\n") == std::string::npos);
    const Value asSent = JsonCodec::parse(PublicReplyText::withoutLineBreaks(body));
    if (asSent.isDict()) require(sameShape(asSent, JsonCodec::parse(*reply)));
    return 0;
}
