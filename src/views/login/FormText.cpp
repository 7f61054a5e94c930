/*
 * Normalises typed form text: trimming strips spaces and tabs from both ends, and length counts
 * UTF-16 units through the platform helper.
 */
#include "views/login/FormText.h"

#include "platform/base/Utf16.h"

std::string FormText::trimmed(std::string_view text)
{
    constexpr std::string_view kBlanks = " \t";
    size_t first = text.find_first_not_of(kBlanks);
    // Empty or all-blank input gives an empty string.
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(kBlanks);
    return std::string(text.substr(first, last - first + 1));
}

size_t FormText::length(std::string_view text) { return platform::utf16Length(text); }
