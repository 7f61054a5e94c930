#pragma once

#include <string>
#include <string_view>

// What the account forms make of typed text before checking it.
class TypedText {
public:
    // Spaces and tabs gone from both ends; line breaks stay, so a text holding one is never
    // taken for empty.
    static std::string trimmed(std::string_view text);
    // Length as the forms count it, in UTF-16 units ("13800000000" is 11).
    static size_t length(std::string_view text);
};
