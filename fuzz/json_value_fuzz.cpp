// Reply bodies: the JSON codec into Value, then every lenient read on what it gives, and the
// written form read back.
#include "platform/base/JsonCodec.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using platform::JsonCodec;
using platform::Value;

namespace {

// Keys the screens read from every reply, tried on every dictionary besides its own keys.
constexpr std::string_view kCommonKeys[] = {"STATUS", "ERRMSG", "ERRCODE", "result", "list", "id", ""};

void readLeniently(const Value& value)
{
    (void)value.toInt();
    (void)value.toInt32();
    (void)value.toDouble();
    (void)value.toBool();
    (void)value.toText();
    (void)value.count();
    (void)value[size_t{0}];
    (void)value[-1];
    for (std::string_view key : kCommonKeys) (void)value[key].toText();
}

void walk(const Value& value, int depth)
{
    readLeniently(value);
    if (depth > 64) return;   // the codec refuses deeper text long before; the walk recurses
    if (value.isDict()) {
        for (const auto& [key, item] : value.items()) {
            if (!value[key].sameObject(item)) std::abort();
            walk(item, depth + 1);
        }
    } else if (value.isArray()) {
        for (size_t i = 0; i < value.count(); ++i) walk(value[i], depth + 1);
        (void)value[value.count()];
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Value value = JsonCodec::parse(text);
    walk(value, 0);
    // Nested paths as the screens read them, whatever kind each step finds.
    (void)value["result"]["list"][0]["id"].toInt();
    (void)value["result"][1]["list"]["name"].toText();

    if (value.isAbsent()) return 0;
    std::string written = JsonCodec::serialize(value);
    Value again = JsonCodec::parse(written);
    if (again.isAbsent()) std::abort();   // what we write must read back
    (void)value.deepCopy();
    return 0;
}
