#pragma once

#include "platform/base/Value.h"
#include "platform/gfx/Geometry.h"

#include <functional>
#include <optional>
#include <string>

namespace platform {

// The style sheets of layout templates: CSS-like keys with text values ("font-size": "12px",
// "color": "#FFFFFF", "text-align": "center").
class TemplateStyle {
public:
    // Works out a text element's font from a style (a dictionary whose keys it reads are
    // removed). The system may put its own reader in place.
    using FontReader = std::function<Font(const Value& style, std::optional<Font> fallback)>;
    static void setFontReader(FontReader reader);
    static Font readFont(const Value& style, std::optional<Font> fallback = std::nullopt);
    // The reader used when none is set: "font" shorthand, else "font-family", "font-size",
    // "font-weight" and "font-style".
    static Font defaultFontReader(const Value& style, std::optional<Font> fallback);

    // The one-value shorthand: size and weight words ("bold 14px", "12", "italic 10pt");
    // without a size the 12-point system font.
    static Font parseFontShorthand(const std::string& text);
    // A length in points: "14", "14px", "14pt", "14.5"; nothing for anything else.
    static std::optional<double> parseLength(const std::string& text);
    // "#RRGGBB", "#RGB", "#RRGGBBAA", "rgb(r,g,b)", "rgba(r,g,b,a)" or a colour name.
    static std::optional<Color> parseColor(const std::string& text);
};

}  // namespace platform
