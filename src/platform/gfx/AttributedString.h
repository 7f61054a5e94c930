#pragma once

#include "platform/gfx/Geometry.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// What a stretch of attributed text is drawn with; unset parts take the text engine's
// defaults (kDefaultFont, black, no underline).
struct TextAttributes {
    std::optional<Color> color;
    std::optional<Font> font;
    // The platform's underline codes: 0 none, 1 single, 2 thick, 9 double (low byte).
    int underlineStyle = 0;
    bool operator==(const TextAttributes&) const = default;
};

// A text with attributes on ranges counted in UTF-16 units. A later attribute on an
// overlapping range overrides the earlier one there; ranges are cut at the end of the text.
class AttributedString {
public:
    static Font defaultFont() { return Font::system(12); }
    static Color defaultColor() { return Color::black(); }

    AttributedString() = default;
    explicit AttributedString(std::string text);

    const std::string& text() const { return text_; }
    // In UTF-16 units.
    size_t length() const { return units_.size(); }

    void setColor(size_t location, size_t length, Color color);
    void setFont(size_t location, size_t length, Font font);
    void setUnderlineStyle(size_t location, size_t length, int style);
    TextAttributes attributesAt(size_t position) const;

    // The text cut where the attributes change, in order.
    struct Stretch {
        std::string text;
        TextAttributes attributes;
    };
    std::vector<Stretch> stretches() const;

private:
    template <class F>
    void apply(size_t location, size_t length, F change);

    std::string text_;
    std::vector<TextAttributes> units_;
};

}  // namespace platform
