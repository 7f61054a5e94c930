#pragma once

#include <string>
#include <string_view>

namespace platform {

// Text is UTF-8 throughout; these convert where an operation works on UTF-16 code units
// (lengths, ranges and orders the way the system counts them). Malformed UTF-8 reads as
// U+FFFD, one per bad byte; a lone surrogate writes as U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);
// The same, appending to a buffer the caller reuses (for loops over many short texts).
void appendUtf8AsUtf16(std::u16string& out, std::string_view text);
void appendUtf16AsUtf8(std::string& out, std::u16string_view text);

}  // namespace platform
