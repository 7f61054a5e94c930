/*
 * Parses the CSS-like values used by templates: fonts, lengths with px or pt units, and colours by
 * name, hex or rgb(). readFont uses an installed reader when one is set and otherwise the default
 * reader, which takes the font keys out of the style as it reads them. Invalid lengths and colours
 * come back as nullopt so that callers keep their current values.
 */
#include "platform/ui/TemplateStyle.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

namespace platform {

namespace {
// This is empty until setFontReader installs a reader, so readFont uses defaultFontReader by
// default.
TemplateStyle::FontReader gReader;

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Reads and removes a key.
std::string take(const Value& style, const char* key)
{
    // A missing key reads as an empty string.
    if (!style.has(key)) return {};
    std::string text = style[key].toText();
    style.remove(key);
    return text;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

void TemplateStyle::setFontReader(FontReader reader) { gReader = std::move(reader); }

Font TemplateStyle::readFont(const Value& style, std::optional<Font> fallback)
{
    return gReader ? gReader(style, std::move(fallback)) : defaultFontReader(style, std::move(fallback));
}

Font TemplateStyle::defaultFontReader(const Value& style, std::optional<Font> fallback)
{
    std::string shorthand = take(style, "font");
    // A non-blank "font" shorthand decides the whole font on its own, so the fallback and the
    // longhand keys are not used.
    if (!trim(shorthand).empty()) return parseFontShorthand(shorthand);
    std::string family = trim(take(style, "font-family"));
    std::string size = take(style, "font-size");
    std::string weight = lower(trim(take(style, "font-weight")));
    std::string slant = lower(trim(take(style, "font-style")));
    // The start is the fallback or a 12-point system font, and only the keys given change it. A
    // size that parseLength rejects leaves the size unchanged.
    Font font = fallback.value_or(Font::system(12));
    if (!family.empty()) font.family = family;
    if (auto points = parseLength(size)) font.size = *points;
    // Only "bold" and "italic" are recognised, so values such as "700" or "oblique" change
    // nothing.
    if (weight == "bold") font.bold = true;
    if (slant == "italic") font.italic = true;
    return font;
}

Font TemplateStyle::parseFontShorthand(const std::string& text)
{
    // The shorthand always starts from a 12-point system font. Words other than bold, italic or a
    // length are ignored, so a family name has no effect: "bold 14px" gives a bold 14-point font.
    Font font = Font::system(12);
    std::istringstream words(text);
    std::string word;
    bool sized = false;
    while (words >> word) {
        std::string w = lower(word);
        if (w == "bold") {
            font.bold = true;
        } else if (w == "italic") {
            font.italic = true;
        } else if (auto points = parseLength(w)) {
            font.size = *points;
            sized = true;
        }
    }
    if (!sized) font.size = 12;
    return font;
}

std::optional<double> TemplateStyle::parseLength(const std::string& text)
{
    std::string t = lower(trim(text));
    // A unit is stripped only when something comes before it, so "px" alone stays as it is and
    // then fails to parse.
    for (const char* unit : {"px", "pt"})
        if (t.size() > 2 && t.ends_with(unit)) t.resize(t.size() - 2);
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    // The whole remaining text must be one non-negative number: "10px" gives 10, while "10em" and
    // "-2" give nullopt.
    if (end == t.c_str() || *end != '\0' || v < 0) return std::nullopt;
    return v;
}

std::optional<Color> TemplateStyle::parseColor(const std::string& text)
{
    std::string t = lower(trim(text));
    static const std::map<std::string, Color> names = {
        {"clear", Color::clear()},       {"transparent", Color::clear()},     {"white", Color::white()},
        {"black", Color::black()},       {"red", Color::rgb(255, 0, 0)},      {"green", Color::rgb(0, 255, 0)},
        {"blue", Color::rgb(0, 0, 255)}, {"gray", Color::rgb(128, 128, 128)}, {"orange", Color::rgb(255, 128, 0)},
    };
    if (auto it = names.find(t); it != names.end()) return it->second;
    if (t.starts_with("#")) {
        std::string h = t.substr(1);
        // A three-digit form doubles each digit: "#f80" becomes "ff8800", which gives 255, 136, 0.
        if (h.size() == 3) h = {h[0], h[0], h[1], h[1], h[2], h[2]};
        if (h.size() != 6 && h.size() != 8) return std::nullopt;
        // Alpha defaults to 255, which becomes 1.0; an eighth and ninth hex digit replace it.
        int channels[4] = {0, 0, 0, 255};
        for (size_t i = 0; i < h.size() / 2; ++i) {
            int hi = hexDigit(h[2 * i]), lo = hexDigit(h[2 * i + 1]);
            // Any character that is not a hex digit rejects the whole colour.
            if (hi < 0 || lo < 0) return std::nullopt;
            channels[i] = hi * 16 + lo;
        }
        return Color::rgb(channels[0], channels[1], channels[2], channels[3] / 255.0);
    }
    if (t.starts_with("rgb")) {
        // This also matches "rgba", and it reads the text between the first '(' and the first ')'.
        size_t open = t.find('('), close = t.find(')');
        if (open == std::string::npos || close == std::string::npos) return std::nullopt;
        std::vector<double> parts;
        std::stringstream list(t.substr(open + 1, close - open - 1));
        std::string part;
        while (std::getline(list, part, ',')) parts.push_back(std::atof(trim(part).c_str()));
        if (parts.size() < 3) return std::nullopt;
        // Channels are truncated to int. A fourth part is used directly as alpha, so "rgba(0, 0,
        // 0, 0.5)" gives alpha 0.5; without one, alpha is 1.0.
        return Color::rgb(static_cast<int>(parts[0]), static_cast<int>(parts[1]), static_cast<int>(parts[2]),
                          parts.size() > 3 ? parts[3] : 1.0);
    }
    return std::nullopt;
}

}  // namespace platform
