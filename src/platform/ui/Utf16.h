#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Text positions the way the screens count them: in UTF-16 code units over UTF-8 text
// (ranges of attributed labels, maximum lengths of inputs).
size_t utf16Length(std::string_view text);
// The byte offset in text of a UTF-16 position (clamped to the end; a position inside a
// surrogate pair rounds up to the whole character).
size_t utf16ToByteOffset(std::string_view text, size_t position);
// The first `units` UTF-16 units of text, never splitting a character.
std::string utf16Prefix(std::string_view text, size_t units);
// The code points of text (invalid bytes read as U+FFFD).
std::vector<char32_t> codePoints(std::string_view text);
std::string toUtf8(char32_t codePoint);

}  // namespace platform
