#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Text is UTF-8 throughout; these convert where an operation works on UTF-16 code units
// (lengths, ranges and orders the way the system counts them). Malformed UTF-8 reads as
// U+FFFD, one per bad byte; a lone surrogate writes as U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);
// The same, appending to a buffer the caller reuses (for loops over many short texts).
void appendUtf8AsUtf16(std::u16string& out, std::string_view text);
void appendUtf16AsUtf8(std::string& out, std::u16string_view text);

// Text positions the way the screens count them: in UTF-16 code units over UTF-8 text
// (ranges of attributed labels, maximum lengths of inputs).
size_t utf16Length(std::string_view text);
// The byte offset in text of a UTF-16 position (clamped to the end; a position inside a
// surrogate pair rounds up to the whole character).
size_t utf16ToByteOffset(std::string_view text, size_t position);
// The first `units` UTF-16 units of text, never splitting a character.
std::string utf16Prefix(std::string_view text, size_t units);
// The code points of text (malformed bytes read as U+FFFD).
std::vector<char32_t> codePoints(std::string_view text);
std::string toUtf8(char32_t codePoint);

}  // namespace platform
