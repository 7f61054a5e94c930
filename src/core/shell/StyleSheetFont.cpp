/*
 * Turns a templated style's font keys into a Font. install makes parseFontWithDefaultValue the
 * TemplateStyle reader. That reader asks the text measurer on each call whether kFamily is present
 * and passes the answer to parseFont. parseFont removes the keys it reads from the style, so later
 * readers of the same style no longer see them.
 */
#include "core/shell/StyleSheetFont.h"

#include "platform/ui/TemplateStyle.h"
#include "platform/gfx/TextMeasurer.h"

#include <algorithm>
#include <cctype>
#include <string>

using platform::Font;
using platform::TemplateStyle;
using platform::Value;

namespace {

// Reads and removes a key; "" when it is absent.
std::string take(const Value& style, const char* key)
{
    std::string text = style[key].toText();
    style.remove(key);
    return text;
}

// Trims spaces, tabs, CR and LF at both ends, then lowercases: "  Bold\n" becomes "bold", and an
// all-blank text becomes "".
std::string trimmedLower(std::string text)
{
    size_t first = text.find_first_not_of(" \t\r\n");
    size_t last = text.find_last_not_of(" \t\r\n");
    // An all-blank text gives npos for both ends; the guard keeps substr from being called with
    // those.
    text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

void StyleSheetFont::install() { TemplateStyle::setFontReader(&StyleSheetFont::parseFontWithDefaultValue); }

Font StyleSheetFont::parseFontWithDefaultValue(const Value& style, std::optional<Font>)
{
    // fontconfig would put another face in silently; only the exact family counts.
    return parseFont(style, platform::TextMeasurer::hasTypeface(kFamily));
}

Font StyleSheetFont::parseFont(const Value& style, bool typefaceInstalled)
{
    std::string shorthand = take(style, "font");
    // A blank "font" does not count, though it is already removed. When the shorthand wins,
    // "font-style", "font-weight" and "font-size" stay in the style.
    if (!trimmedLower(shorthand).empty()) return TemplateStyle::parseFontShorthand(shorthand);

    std::string slant = trimmedLower(take(style, "font-style"));
    std::string weight = trimmedLower(take(style, "font-weight"));
    // A missing or unreadable size gives kDefaultSize, 12.
    double size = TemplateStyle::parseLength(take(style, "font-size")).value_or(kDefaultSize);

    // The installed typeface ignores weight and slant. Otherwise bold beats italic, and only
    // exactly "bold" counts: "700" falls through to the plain system font.
    if (typefaceInstalled) return Font::named(kFamily, size);
    if (weight == "bold") return Font::boldSystem(size);
    if (slant == "italic") return Font::italicSystem(size);
    return Font::system(size);
}
