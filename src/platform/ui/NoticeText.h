#pragma once

#include "platform/gfx/Geometry.h"

#include <cstddef>
#include <string>

namespace platform {

// What a notice shows of a text that may come from a server or another user (a tip, a HUD
// notice, an alert's title and message, the status-bar strip): at most a few lines at the
// notice's width, laid out from a bounded head of the text, the last line shown ending in "…"
// whenever the text goes on, whether its length, its line breaks or its wrapping cut it. What it
// costs follows what shows, whatever the text (a megabyte of marks that take no room included).
class NoticeText {
public:
    static constexpr int kMaxLines = 4;
    // More than kMaxLines lines of the narrowest glyphs hold, so a cut head still fills every
    // line a longer text would.
    static constexpr size_t kHeadCharacters = 400;
    static constexpr const char* kEllipsis = "…";

    struct Fitted {
        std::string text;   // for a label of those lines at that width
        Size size;          // the text's size, laid out so
    };
    static Fitted fit(const std::string& text, const Font& font, double width, int maxLines = kMaxLines);
};

}  // namespace platform
