#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Base64 of bytes; with line breaks, 64-character lines separated by CR LF and no break
// after the last line (the form the whiteboard pictures travel in).
std::string base64Encode(std::string_view bytes, bool lineBreaks = true);
// Decodes, ignoring CR, LF and blanks; nothing for text that is not Base64.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace platform
