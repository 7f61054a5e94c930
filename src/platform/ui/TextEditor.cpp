/*
 * Keeps the text in UTF-8 while every offset held by the selection or passed by callers counts
 * UTF-16 units, converting at each step with the Utf16 helpers. Typing and erasing never change
 * the text directly: they pass a UTF-16 range to the change hook, which is expected to call
 * replace, so the owner can refuse or follow up each change. Pointer offsets are snapped to
 * TextMeasurer's caret stops, and pressedAt_ anchors a drag.
 */
#include "platform/ui/TextEditor.h"

#include "platform/base/Utf16.h"
#include "platform/gfx/TextMeasurer.h"

#include <algorithm>
#include <iterator>

namespace platform {

void TextEditor::setText(std::string text)
{
    text_ = std::move(text);
    selection_.collapse(utf16Length(text_));
}

void TextEditor::type(const std::string& typed)
{
    const TextSelection::Range replaced = selection_.range();
    const size_t kept = utf16Length(text_) - replaced.length;
    // With a limit, the room left is the limit minus what stays. For example, limit 10 with 8
    // units and 2 selected keeps 6, so at most 4 typed units go in. A full text leaves 0, and
    // nothing reaches the hook.
    const std::string fits = maxLength_ > 0 ? utf16Prefix(typed, maxLength_ > kept ? maxLength_ - kept : 0) : typed;
    if (!fits.empty()) change_(replaced.location, replaced.length, fits);
}

void TextEditor::erase(TextSelection::Range gone)
{
    if (gone.length > 0) change_(gone.location, gone.length, "");
}

void TextEditor::replace(size_t location, size_t length, const std::string& replacement)
{
    const size_t from = utf16ToByteOffset(text_, location);
    const size_t to = utf16ToByteOffset(text_, location + length);
    text_ = text_.substr(0, from) + replacement + text_.substr(to);
    selection_.collapse(location + utf16Length(replacement));
}

void TextEditor::pressAt(size_t at)
{
    pressedAt_ = characterBoundary(at);
    selection_.collapse(pressedAt_);
}

void TextEditor::dragTo(size_t at)
{
    // Each drag step rebuilds the selection from the press anchor instead of extending the
    // previous one.
    selection_.collapse(pressedAt_);
    selection_.moveTo(characterBoundary(at), true);
}

void TextEditor::selectWordAt(size_t at)
{
    if (text_.empty()) return;
    const auto [from, to] = TextMeasurer::wordAround(text_, utf16ToByteOffset(text_, at));
    selection_.collapse(utf16Length(std::string_view(text_).substr(0, from)));
    selection_.moveTo(utf16Length(std::string_view(text_).substr(0, to)), true);
    pressedAt_ = selection_.range().location;
}

size_t TextEditor::characterBoundary(size_t at) const
{
    const size_t byte = utf16ToByteOffset(text_, at);
    const std::vector<size_t> stops = TextMeasurer::caretStops(text_);
    auto after = std::lower_bound(stops.begin(), stops.end(), byte);
    size_t nearest = after == stops.end() ? stops.back() : *after;
    // The stop at or after the byte wins unless the one before is strictly nearer, so a tie goes
    // to the later stop. Past the last stop, the last one is used.
    if (after != stops.begin() && (after == stops.end() || byte - *std::prev(after) < *after - byte))
        nearest = *std::prev(after);
    return utf16Length(std::string_view(text_).substr(0, nearest));
}

}  // namespace platform
