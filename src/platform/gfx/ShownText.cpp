#include "platform/gfx/ShownText.h"

#include <pango/pango.h>

#include <algorithm>
#include <array>
#include <utility>

namespace platform::fontengine {

namespace {

// Characters placed before a text's first letter that join it (Arabic number signs and the like).
bool prepended(gunichar c)
{
    return (c >= 0x600 && c <= 0x605) || c == 0x6DD || c == 0x70F || c == 0x890 || c == 0x891 || c == 0x8E2 ||
           c == 0xD4E || c == 0x110BD || c == 0x110CD || c == 0x111C2 || c == 0x111C3 || c == 0x1193F ||
           c == 0x11941 || c == 0x11A3A || (c >= 0x11A84 && c <= 0x11A89) || c == 0x11D46 || c == 0x11F02;
}

// Whether the character joins the one before it into one cluster: marks, the joiners, skin
// tones, emoji tags, the half-width sound marks and the vowel and final jamo. Counted generously:
// counting one too many only matters past a bound no written language reaches.
bool joinsBefore(gunichar c)
{
    switch (g_unichar_type(c)) {
    case G_UNICODE_NON_SPACING_MARK:
    case G_UNICODE_SPACING_MARK:
    case G_UNICODE_ENCLOSING_MARK:
        return true;
    default:
        break;
    }
    return c == 0x200C || c == 0x200D || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) ||
           c == 0xFF9E || c == 0xFF9F || (c >= 0x1160 && c <= 0x11FF) || (c >= 0xD7B0 && c <= 0xD7FF);
}

// Whether the character joins the one after it: the zero-width joiner (emoji sequences), a
// virama (conjuncts), a leading jamo, a prepended sign.
bool joinsAfter(gunichar c)
{
    return c == 0x200D || (c >= 0x1100 && c <= 0x115F) || (c >= 0xA960 && c <= 0xA97F) || prepended(c) ||
           (c >= 0x300 && g_unichar_combining_class(c) == 9);
}

}  // namespace

ShownText::ShownText(std::string_view text) : given_(text)
{
    // The joining characters kept in the current cluster, with their offsets.
    std::array<std::pair<size_t, gunichar>, kMostJoined> joined{};
    size_t run = 0;
    bool dropping = false;
    gunichar before = 0;  // the given text's character before this one
    size_t copied = 0;    // the given text before this is in kept_ (once something is dropped)
    for (size_t at = 0; at < text.size();) {
        const char* p = text.data() + at;
        gunichar c = g_utf8_get_char_validated(p, static_cast<gssize>(text.size() - at));
        size_t length = 1;
        if (c < 0x110000)
            length = static_cast<size_t>(g_utf8_next_char(p) - p);
        else
            c = 0xFFFD;
        const bool joins = joinsBefore(c) || joinsAfter(before);
        before = c;
        if (!joins) {
            if (dropping) {
                cuts_.push_back({kept_.size(), at});
                copied = at;
                dropping = false;
            }
            run = 0;
        } else if (!dropping && run < kMostJoined) {
            joined[run++] = {at, c};
        } else if (!dropping) {
            // The cluster is full: the rest of it goes, and so do the kept characters at its end
            // that would join whatever is shown after the drop.
            size_t from = at;
            while (run > 0 && joinsAfter(joined[run - 1].second))
                from = joined[--run].first;
            kept_.append(text.substr(copied, from - copied));
            copied = from;
            dropping = true;
        }
        at += length;
    }
    if (dropping) {
        cuts_.push_back({kept_.size(), text.size()});
        copied = text.size();
    }
    if (!cuts_.empty())
        kept_.append(text.substr(copied));
}

size_t ShownText::givenOffset(size_t shown) const
{
    auto after = std::upper_bound(cuts_.begin(), cuts_.end(), shown, [](size_t s, const Cut& cut) { return s < cut.at; });
    if (after == cuts_.begin())
        return shown;
    const Cut& cut = *(after - 1);
    return cut.after + (shown - cut.at);
}

size_t ShownText::shownOffset(size_t given) const
{
    auto next = std::upper_bound(cuts_.begin(), cuts_.end(), given, [](size_t g, const Cut& cut) { return g < cut.after; });
    size_t shown = given;
    if (next != cuts_.begin())
        shown = (next - 1)->at + (given - (next - 1)->after);
    // Within the stretch dropped before the next cut: where that stretch was.
    if (next != cuts_.end() && shown > next->at)
        shown = next->at;
    return shown;
}

}  // namespace platform::fontengine
