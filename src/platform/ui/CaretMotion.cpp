/*
 * Moves a UTF-16 insertion point over UTF-8 text. It converts the position to a byte offset, moves
 * that offset by caret stops or by a newline search, and returns the length in UTF-16 units of the
 * text before the new offset. The two helpers binary-search the stop list that TextMeasurer gives,
 * which must be ascending. characterBefore and characterAfter use the same helpers to measure one
 * whole character.
 */
#include "platform/ui/CaretMotion.h"

#include "platform/base/Utf16.h"
#include "platform/gfx/TextMeasurer.h"

#include <algorithm>

namespace platform {

namespace {

// The byte offset of the whole character's stop before (or after) the byte `at`.
size_t stopBefore(std::string_view text, size_t at)
{
    const auto stops = TextMeasurer::caretStops(text);
    // lower_bound finds the first stop at or after `at`, and the stop before it is the last one
    // strictly before `at`. With stops {0, 1, 5, 6} and at = 5 this gives 1. Below every stop it
    // gives 0.
    auto it = std::lower_bound(stops.begin(), stops.end(), at);
    return it == stops.begin() ? 0 : *(it - 1);
}

size_t stopAfter(std::string_view text, size_t at)
{
    const auto stops = TextMeasurer::caretStops(text);
    // upper_bound finds the first stop strictly after `at`. With stops {0, 1, 5, 6} and at = 1
    // this gives 5. Past the last stop it gives the end of the text.
    auto it = std::upper_bound(stops.begin(), stops.end(), at);
    return it == stops.end() ? text.size() : *it;
}

}  // namespace

size_t CaretMotion::moved(std::string_view text, size_t position, CaretMove move)
{
    const size_t at = utf16ToByteOffset(text, position);
    size_t to = at;
    switch (move) {
    case CaretMove::Back:
        to = stopBefore(text, at);
        break;
    case CaretMove::Forward:
        to = stopAfter(text, at);
        break;
    case CaretMove::LineStart: {
        // The search starts at at - 1, so a newline right before the caret counts: in "ab\ncd"
        // with at = 3 it finds byte 2, and the caret stays at 3. Checking at == 0 keeps at - 1
        // from wrapping around.
        const size_t lineBreak = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
        to = lineBreak == std::string_view::npos ? 0 : lineBreak + 1;
        break;
    }
    case CaretMove::LineEnd: {
        // If the caret sits on a '\n', the search finds it there and the caret does not move.
        const size_t lineBreak = text.find('\n', at);
        to = lineBreak == std::string_view::npos ? text.size() : lineBreak;
        break;
    }
    // Without a layout the text is one line, with none above or below.
    case CaretMove::LineUp:
        to = 0;
        break;
    case CaretMove::LineDown:
        to = text.size();
        break;
    }
    return utf16Length(text.substr(0, to));
}

size_t CaretMotion::characterBefore(std::string_view text, size_t position)
{
    // The clamp keeps at - from within the text when position points past its end.
    const size_t at = std::min(utf16ToByteOffset(text, position), text.size());
    if (at == 0) return 0;
    const size_t from = stopBefore(text, at);
    return utf16Length(text.substr(from, at - from));
}

size_t CaretMotion::characterAfter(std::string_view text, size_t position)
{
    const size_t at = utf16ToByteOffset(text, position);
    // At or past the end there is no character to measure.
    if (at >= text.size()) return 0;
    return utf16Length(text.substr(at, stopAfter(text, at) - at));
}

}  // namespace platform
