#pragma once

#include "platform/base/Value.h"
#include "platform/gfx/Geometry.h"

#include <optional>

// The font of every styled text of the templated views (the tab bars): one fixed typeface at
// the style's size, unless the style uses the one-value "font" shorthand. Where the typeface
// is not installed, the system font stands in, bold or italic as the style asks.
class StyleSheetFont {
public:
    static constexpr const char* kFamily = "方正兰亭纤黑_GBK";
    static constexpr double kDefaultSize = 12;

    // Puts this reader in place of the style sheets' own.
    static void install();

    // Reads and removes "font", "font-style", "font-weight" and "font-size" from the style.
    // The default font is never used: the reader always has a font of its own.
    static platform::Font parseFontWithDefaultValue(const platform::Value& style,
                                                    std::optional<platform::Font> defaultFont);
    // The same, with the typeface's presence given (what fontconfig answers for kFamily).
    static platform::Font parseFont(const platform::Value& style, bool typefaceInstalled);
};
