#pragma once

#include <string>
#include <string_view>

// What counts as typed nothing in a search or comment input: tabs and spaces of every width
// (the ideographic space of a Chinese input method too) at both ends. Line breaks are content.
class BlankText {
public:
    static std::string trimmed(std::string_view text);
    static bool isBlank(std::string_view text) { return trimmed(text).empty(); }
};
