#pragma once

#include <string>
#include <string_view>

namespace platform {

class Value;

// JSON text to shared dictionaries and arrays and back.
class JsonCodec {
public:
    // Gives absent unless the text is exactly one JSON value (white space around it allowed).
    // Never throws.
    static Value parse(std::string_view text);
    // Compact text, keys in each dictionary's own order; integers keep every digit.
    static std::string serialize(const Value& value);
};

}  // namespace platform
