#pragma once

#include <string>
#include <string_view>

// How the account forms read what was typed.
class FormText {
public:
    // Spaces and tabs gone from both ends; line breaks stay.
    static std::string trimmed(std::string_view text);
    // The length a user sees, in UTF-16 units as the text fields count them.
    static size_t length(std::string_view text);
};
