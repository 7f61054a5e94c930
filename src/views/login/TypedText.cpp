/*
 * Prepares typed text for the account forms by trimming only spaces and tabs and counting length
 * in UTF-16 units.
 */
#include "views/login/TypedText.h"

#include "platform/base/Utf16.h"

std::string TypedText::trimmed(std::string_view text)
{
    constexpr std::string_view kBlanks = " \t";
    size_t first = text.find_first_not_of(kBlanks);
    // Text that is empty or holds only blanks gives an empty string.
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(kBlanks);
    return std::string(text.substr(first, last - first + 1));
}

size_t TypedText::length(std::string_view text) { return platform::utf16Length(text); }
