/*
 * Keeps a text input's selection as two UTF-16 offsets, the caret and the anchor, and converts
 * them to byte offsets only where the UTF-8 text is sliced. Key moves are worked out by
 * CaretMotion, except a non-extending back or forward move over a selection. Line moves arrive
 * ready-made through moveTo.
 */
#include "platform/ui/TextSelection.h"

#include "platform/base/Utf16.h"
#include "platform/ui/CaretMotion.h"

#include <algorithm>

namespace platform {

TextSelection::Range TextSelection::range() const
{
    // Either end may come first: caret 2 with anchor 7, or the reverse, both give {2, 5}.
    const size_t from = std::min(caret_, anchor_);
    return {from, std::max(caret_, anchor_) - from};
}

std::string TextSelection::selectedIn(std::string_view text) const
{
    const Range r = range();
    const size_t from = utf16ToByteOffset(text, r.location);
    return std::string(text.substr(from, utf16ToByteOffset(text, r.location + r.length) - from));
}

void TextSelection::selectAll(std::string_view text)
{
    anchor_ = 0;
    caret_ = utf16Length(text);
}

void TextSelection::move(std::string_view text, CaretMove move, bool extend)
{
    // Only back and forward collapse a selection to its edge; other non-extending moves start from
    // the caret itself.
    if (!extend && !isEmpty() && (move == CaretMove::Back || move == CaretMove::Forward)) {
        const Range r = range();
        collapse(move == CaretMove::Back ? r.location : r.location + r.length);
        return;
    }
    moveTo(CaretMotion::moved(text, caret_, move), extend);
}

void TextSelection::moveTo(size_t at, bool extend)
{
    caret_ = at;
    if (!extend) anchor_ = at;
}

TextSelection::Range TextSelection::deletion(std::string_view text, bool backward) const
{
    if (!isEmpty()) return range();
    // The caret is clamped to the text's length before the neighbouring character is looked up.
    const size_t at = std::min(caret_, utf16Length(text));
    if (backward) {
        const size_t before = CaretMotion::characterBefore(text, at);
        return {at - before, before};
    }
    return {at, CaretMotion::characterAfter(text, at)};
}

}  // namespace platform
