#pragma once

#include "platform/ui/View.h"

#include <cstddef>
#include <string_view>

namespace platform {

// The editing keys' arithmetic over a text input's UTF-16 insertion point.
class CaretMotion {
public:
    // Where the insertion point goes from `position` (clamped to the text) by the move.
    static size_t moved(std::string_view text, size_t position, CaretMove move);
    // The length in UTF-16 units of the whole character (a flag, an emoji family joined by
    // zero-width joiners, a letter with its marks) before `position` (0 at the start).
    static size_t characterBefore(std::string_view text, size_t position);
    // The same after `position` (0 at the end).
    static size_t characterAfter(std::string_view text, size_t position);
};

}  // namespace platform
