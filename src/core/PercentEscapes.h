#pragma once

#include <optional>
#include <string>
#include <string_view>

// Texts some servers send with percent escapes (%XX) in place of their UTF-8 bytes.
class PercentEscapes {
public:
    static bool isUtf8(std::string_view text);
    // Every %XX replaced by its byte; nothing when a "%" starts no escape or the bytes made are
    // not UTF-8.
    static std::optional<std::string> decode(std::string_view text);
};
