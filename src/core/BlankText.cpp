#include "core/BlankText.h"

namespace {

// The UTF-8 spaces a keyboard may type, besides the ASCII space and tab.
constexpr std::string_view kWideSpaces[] = {
    "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
    "\u2007", "\u2008", "\u2009", "\u200A", "\u202F", "\u205F", "\u3000",
};

// The length of the blank at the front of the text; 0 when it starts otherwise.
size_t leadingBlank(std::string_view text)
{
    if (text.empty()) return 0;
    if (text.front() == ' ' || text.front() == '\t') return 1;
    for (std::string_view space : kWideSpaces)
        if (text.starts_with(space)) return space.size();
    return 0;
}

size_t trailingBlank(std::string_view text)
{
    if (text.empty()) return 0;
    if (text.back() == ' ' || text.back() == '\t') return 1;
    for (std::string_view space : kWideSpaces)
        if (text.ends_with(space)) return space.size();
    return 0;
}

}  // namespace

std::string BlankText::trimmed(std::string_view text)
{
    while (size_t n = leadingBlank(text)) text.remove_prefix(n);
    while (size_t n = trailingBlank(text)) text.remove_suffix(n);
    return std::string(text);
}
