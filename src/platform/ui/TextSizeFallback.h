#pragma once

#include "platform/ui/Geometry.h"

#include <string_view>

namespace platform {

// Stand-in text metrics for labels, inputs and rows until the font-engine measurer is wired
// in here: a wide (CJK, emoji) character is as wide as the font size, any other half of it;
// lines are 1.2 times the size; text wraps at characters to fit maxWidth (0: one line).
Size fallbackTextSize(std::string_view text, const Font& font, double maxWidth = 0);
double fallbackLineHeight(const Font& font);

}  // namespace platform
