#pragma once

#include <functional>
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

    using KeyFilter = std::function<bool(std::string_view key)>;
    struct Head {
        std::string text;
        bool whole = false;   // the text is all of serialize()'s, nothing left out
    };
    // The start of serialize()'s text, at most `mostBytes` of it (cut at a character), written
    // without writing the rest: what a log shows of a value of any size. The value under each
    // key `hidden` names is written as the text `replacement` instead.
    static Head serializeHead(const Value& value, size_t mostBytes, const KeyFilter& hidden = {},
                              std::string_view replacement = {});
};

}  // namespace platform
