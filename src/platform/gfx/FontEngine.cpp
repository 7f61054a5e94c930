#include "platform/gfx/FontEngine.h"

#include "platform/gfx/ShownText.h"
#include "platform/gfx/TextMeasurer.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <tuple>
#include <unordered_map>

namespace platform::fontengine {

namespace {

// Only the font files that scripts/setup installs (fonts-noto-cjk, fonts-dejavu-core), named one
// by one, so fonts that other packages put on a machine never change a measurement. The
// system's cache folder is read when it is up to date; otherwise the user's is written.
constexpr const char* kFontsConfig = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/opentype/noto</dir>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <selectfont>
    <acceptfont>
      <glob>/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc</glob>
      <glob>/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc</glob>
      <glob>/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc</glob>
      <glob>/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc</glob>
      <glob>/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf</glob>
      <glob>/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf</glob>
      <glob>/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf</glob>
      <glob>/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf</glob>
      <glob>/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf</glob>
      <glob>/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf</glob>
    </acceptfont>
    <rejectfont><glob>*</glob></rejectfont>
  </selectfont>
</fontconfig>
)";

constexpr const char* kSystemFamily = "Noto Sans CJK SC";
// Tried in this order for each character; DejaVu covers symbols the CJK face lacks.
constexpr const char* kSystemFamilies = "Noto Sans CJK SC,DejaVu Sans";

// Texts are Chinese first; fixing the language keeps the choice of glyphs from following the
// locale of the process.
constexpr const char* kLanguage = "zh-cn";

constexpr double kNoLimit = TextMeasurer::kNoLimit;

// Pango takes widths and sizes in whole 1/1024 units of an int; beyond these a width limits
// nothing anyway, and no screen uses such a font.
constexpr double kWidestLimit = 1e6;
constexpr double kLargestFontSize = 4096;

// Lists measure the same texts again on every reload, and the emoji layout measures one
// character at a time, so results are kept; the store is emptied when it grows past these.
constexpr size_t kRememberedResults = 8192;
constexpr size_t kRememberedBytes = size_t(32) << 20;
// Longer texts are remembered by a hash of their bytes, not a copy, and only where laying them
// out may cost more than hashing them (a long text cut to a few lines costs less).
constexpr size_t kTextKeptInKey = 1024;
// Texts this short are drawn from layouts kept for them, up to this many.
constexpr size_t kShortTextBytes = 16;
constexpr size_t kKeptShortLayouts = 4096;

// Lines are found a stretch of text at a time, so that an unbroken word is never handed to pango
// whole (breaking a word wider than the line costs pango the square of its length) and a text
// cut to a few lines costs what those lines cost. The first stretch is sized for the lines
// wanted at a typical glyph width, lines at least one em tall; later ones for this many lines as
// long as those before; a stretch that settles no line is doubled. What follows a cut text's
// last line is one line's worth at the narrowest glyph the fonts plausibly have (an "i" or a
// thin space is wider).
constexpr size_t kLinesPerStretch = 8;
constexpr double kTypicalAdvanceEm = 0.5;
constexpr double kNarrowestAdvanceEm = 0.2;
constexpr double kShortestLineEm = 1.0;
constexpr size_t kSmallestStretch = 64;
constexpr size_t kLargestFirstStretch = size_t(1) << 18;
constexpr size_t kFirstUnwrappedStretch = 4096;
// A line holds at most as many characters as fill it at this advance, whatever their kind: a
// mark or a joiner costs shaping as a letter does, so a line of letters under dozens of marks
// each is cut there, as if the text ended, and costs what a line of letters costs.
constexpr double kLeastAdvanceEm = 0.1;

// Half a pango unit of slack, so a height measured earlier fits its own lines again.
constexpr double kHeightSlack = 0.5 / PANGO_SCALE;

double toPoints(long long pangoUnits) { return static_cast<double>(pangoUnits) / PANGO_SCALE; }

bool isLimit(double value) { return value > 0 && std::isfinite(value); }

bool drawable(const Font& font) { return font.size > 0 && std::isfinite(font.size); }

double wrapWidth(double width) { return isLimit(width) && width < kWidestLimit ? width : kNoLimit; }

// Characters of the font that fit in a width at a glyph width (in ems), plus one.
size_t charactersFitting(const Font& font, double width, double advanceEm = kNarrowestAdvanceEm)
{
    const double advance = std::max(std::min(font.size, kLargestFontSize), 1.0) * advanceEm;
    return static_cast<size_t>(std::min(width, kWidestLimit) / advance) + 1;
}

// The byte offset `characters` characters after `from`, or the text's end.
size_t advance(std::string_view text, size_t from, size_t characters)
{
    size_t at = from;
    while (characters-- > 0 && at < text.size()) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    // "\r\n" is one paragraph separator; cut apart it would read as two.
    if (at > from && at < text.size() && text[at - 1] == '\r' && text[at] == '\n')
        ++at;
    return at;
}

// Where the line after `from` starts when its paragraph runs on unwrapped: after the next line or
// paragraph separator, or at the text's end.
size_t nextLineStart(std::string_view text, size_t from)
{
    for (size_t at = from; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c == '\n')
            return at + 1;
        if (c == '\r')
            return at + 1 < text.size() && text[at + 1] == '\n' ? at + 2 : at + 1;
        if (c == 0xE2 && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[at + 2]) == 0xA8 || static_cast<unsigned char>(text[at + 2]) == 0xA9))
            return at + 3;
    }
    return text.size();
}

PangoAlignment pangoAlignment(TextAlignment alignment)
{
    return alignment == TextAlignment::Center  ? PANGO_ALIGN_CENTER
           : alignment == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                               : PANGO_ALIGN_LEFT;
}

std::atomic<size_t> laidOutCharacters{0};
thread_local size_t laidOutHere = 0;

size_t characters(std::string_view text)
{
    return static_cast<size_t>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())));
}

// Counts the characters of a text handed to pango.
void countLaidOut(std::string_view text)
{
    const auto characters = static_cast<size_t>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())));
    laidOutCharacters += characters;
    laidOutHere += characters;
}
std::atomic<size_t> advancedCharacters{0};
std::atomic<size_t> shapedCharacters{0};

// Whether a character laid out alone is just its shaped glyphs on one line: not so for NUL (it
// ends the text), a tab (set to the next tab stop) and the paragraph and line breaks (no glyph,
// a line after them). Checked against layouts over every plane.
bool shapesAlone(char32_t c)
{
    return c != 0 && c != '\t' && c != '\n' && c != '\r' && c != 0x2028 && c != 0x2029;
}

// Whether a character laid out alone takes just its nominal glyph's advance (or the unknown
// glyph's box): not so for marks (shaped on a dotted circle), format, control and separator
// characters, spaces (given widths of their own), characters the shaper decomposes, default
// ignorables and the private use of the fonts. Checked against layouts over every plane.
bool advanceIsAlone(char32_t character)
{
    const auto c = static_cast<gunichar>(character);
    switch (g_unichar_type(c)) {
    case G_UNICODE_NON_SPACING_MARK:
    case G_UNICODE_SPACING_MARK:
    case G_UNICODE_ENCLOSING_MARK:
    case G_UNICODE_FORMAT:
    case G_UNICODE_CONTROL:
    case G_UNICODE_SURROGATE:
    case G_UNICODE_SPACE_SEPARATOR:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR:
        return false;
    case G_UNICODE_UNASSIGNED:
        if ((c >= 0x2060 && c <= 0x206F) || (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0xE0000 && c <= 0xE0FFF))
            return false;
        break;
    default:
        break;
    }
    const bool hangulSyllable = c >= 0xAC00 && c <= 0xD7A3;
    gunichar a = 0, b = 0;
    if (!hangulSyllable && g_unichar_decompose(c, &a, &b))
        return false;
    const GUnicodeScript script = g_unichar_get_script(c);
    return script != G_UNICODE_SCRIPT_THAI && script != G_UNICODE_SCRIPT_LAO;
}

// Scripts whose shaper leaves a lone covered character its nominal glyph (jamo excepted).
bool simpleScript(char32_t character)
{
    const auto c = static_cast<gunichar>(character);
    if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0xA960 && c <= 0xA97F) || (c >= 0xD7B0 && c <= 0xD7FF))
        return false;
    if (g_unichar_type(c) == G_UNICODE_PRIVATE_USE)
        return false;
    switch (g_unichar_get_script(c)) {
    case G_UNICODE_SCRIPT_COMMON:
    case G_UNICODE_SCRIPT_LATIN:
    case G_UNICODE_SCRIPT_GREEK:
    case G_UNICODE_SCRIPT_CYRILLIC:
    case G_UNICODE_SCRIPT_HAN:
    case G_UNICODE_SCRIPT_HIRAGANA:
    case G_UNICODE_SCRIPT_KATAKANA:
    case G_UNICODE_SCRIPT_BOPOMOFO:
    case G_UNICODE_SCRIPT_HANGUL:
        return true;
    default:
        return false;
    }
}

struct ResultKey {
    std::string text;  // the text itself when short, else empty
    size_t hash = 0, length = 0;
    Font font;
    double width = 0, height = 0;
    int maxLines = 0;
    bool operator==(const ResultKey&) const = default;
};

struct ResultKeyHash {
    size_t operator()(const ResultKey& key) const
    {
        size_t hash = key.hash;
        for (size_t part : {std::hash<std::string>()(key.font.family), std::hash<double>()(key.font.size),
                            size_t(key.font.bold) << 1 | size_t(key.font.italic), std::hash<double>()(key.width),
                            std::hash<double>()(key.height), std::hash<int>()(key.maxLines)})
            hash = hash * 31 + part;
        return hash;
    }
};

// A short text drawn: its layout is kept (see Engine::shortLayout).
struct ShortLayoutKey {
    std::string text;
    Font font;
    double width = 0;
    TextAlignment alignment = TextAlignment::Left;
    bool operator==(const ShortLayoutKey&) const = default;
};

struct ShortLayoutKeyHash {
    size_t operator()(const ShortLayoutKey& key) const
    {
        size_t hash = std::hash<std::string>()(key.text);
        for (size_t part : {std::hash<std::string>()(key.font.family), std::hash<double>()(key.font.size),
                            size_t(key.font.bold) << 1 | size_t(key.font.italic), std::hash<double>()(key.width),
                            static_cast<size_t>(key.alignment)})
            hash = hash * 31 + part;
        return hash;
    }
};

}  // namespace

struct KeptLayout {
    PangoLayout* layout = nullptr;
    ~KeptLayout();
};

namespace {

// The pango state behind the measurer. Pango objects are not thread-safe, so one lock covers
// every use; one context and one layout are reused for measuring, and font descriptions are
// made once per font.
class Engine {
public:
    static Engine& shared()
    {
        // Never destroyed: measuring may still happen while other statics are torn down.
        static Engine* engine = new Engine;
        return *engine;
    }

    std::shared_ptr<const LaidLines> lines(const std::string& text, const Font& font, Size maxSize, int maxLines)
    {
        if (text.empty() || !drawable(font))
            return std::make_shared<LaidLines>();
        const double width = wrapWidth(maxSize.width);
        const double height = isLimit(maxSize.height) ? maxSize.height : kNoLimit;
        maxLines = std::max(maxLines, 0);
        const bool remembered = text.size() <= kTextKeptInKey || !boundedBy(text, font, width, height, maxLines);
        auto lock = take();
        if (!remembered)
            return breakLines(text, font, width, height, maxLines, lock);
        ResultKey key = keyFor(text, font, width, height, maxLines);
        if (auto found = results_.find(key); found != results_.end())
            return found->second;
        std::shared_ptr<const LaidLines> laid;
        if (height != kNoLimit || maxLines > 0) {
            // A text measured whole before (a text view's height) is cut, not laid out again.
            ResultKey whole = key;
            whole.height = kNoLimit;
            whole.maxLines = 0;
            if (auto found = results_.find(whole); found != results_.end())
                laid = cut(*found->second, height, maxLines);
        }
        if (!laid)
            laid = breakLines(text, font, width, height, maxLines, lock);
        remember(std::move(key), laid);
        return laid;
    }

    // Hands the layout and the text it holds (offsets of the text given map into it).
    void withLayout(std::string_view text, const Font& font, double width, TextAlignment alignment, int maxLines,
                    const std::function<void(PangoLayout*, const ShownText&)>& use)
    {
        if (text.empty() || !drawable(font))
            return;
        auto lock = take();
        if (text.size() <= kShortTextBytes && maxLines <= 0) {
            use(shortLayout(std::string(text), font, width, alignment), ShownText(text));
            return;
        }
        const bool cuts = setUp(layout_, font, width, alignment, maxLines);
        setText(layout_, text, [&](const ShownText& shown) { use(layout_, shown); });
        // Measuring never sets these, so they go back to what it expects.
        pango_layout_set_alignment(layout_, PANGO_ALIGN_LEFT);
        if (cuts) {
            pango_layout_set_ellipsize(layout_, PANGO_ELLIPSIZE_NONE);
            pango_layout_set_height(layout_, -1);
        }
    }

    // The part of a text that a rectangle of that size shows as withLayout lays it out, the
    // text given whole when the rectangle limits neither its height nor (cut to maxLines) its
    // lines: the lines that end within its height, the one that runs past its bottom, and after
    // them two lines' worth at the narrowest glyph, so that those lines break, take a hyphen or
    // end in "…" as they do in the whole text. Only those lines are measured, so a long text
    // drawn in a small rectangle costs what the rectangle shows. `laid` keeps the text made
    // valid alive when the part lies in it.
    std::string_view shownPart(const std::string& text, const Font& font, Size size, int maxLines,
                               std::shared_ptr<const LaidLines>& laid)
    {
        const double width = wrapWidth(size.width);
        // Without wrapping the layout is not cut to lines: only the height bounds it.
        const int cutLines = width == kNoLimit ? 0 : std::max(maxLines, 0);
        if (text.size() <= kShortTextBytes || !drawable(font) || (!isLimit(size.height) && cutLines == 0))
            return text;
        laid = lines(text, font, size, cutLines);
        const std::string_view valid = laid->repaired.empty() ? std::string_view(text) : laid->repaired;
        if (!laid->more)
            return valid;
        // A line holding more characters than its width can show ends the text shown there.
        if (laid->endsShort)
            return valid.substr(0, laid->next);
        // An unwrapped line runs to its paragraph's end.
        if (width == kNoLimit)
            return valid.substr(0, nextLineStart(valid, laid->next));
        return valid.substr(0, advance(valid, laid->next, 2 * charactersFitting(font, width)));
    }

    std::shared_ptr<KeptLayout> keepLayout(std::string_view text, const Font& font, double width,
                                           TextAlignment alignment, int maxLines)
    {
        auto kept = std::make_shared<KeptLayout>();
        if (text.empty() || !drawable(font))
            return kept;
        auto lock = take();
        kept->layout = pango_layout_new(context_);
        pango_layout_set_wrap(kept->layout, PANGO_WRAP_WORD_CHAR);
        setUp(kept->layout, font, width, alignment, maxLines);
        setText(kept->layout, text);
        return kept;
    }

    void withKeptLayout(KeptLayout& kept, const std::function<void(PangoLayout*)>& use)
    {
        auto lock = take();
        if (kept.layout)
            use(kept.layout);
    }

    void release(PangoLayout* layout)
    {
        auto lock = take();
        g_object_unref(layout);
    }

    void forgetResults()
    {
        auto lock = take();
        results_.clear();
        rememberedBytes_ = 0;
        forgetShortLayouts();
    }

    bool hasTypeface(const std::string& family)
    {
        auto lock = take();
        return typefaceInstalled(family);
    }

    // The advance of the character's nominal glyph in the font the layout would pick for it
    // alone (the unknown glyph's box where none has it); false when shaping it alone may give
    // something else, so it has to be laid out.
    bool advanceOf(char32_t character, const Font& font, double& width)
    {
        if (!drawable(font) || !advanceIsAlone(character))
            return false;
        auto lock = take();
        PangoFont* chosen = pango_fontset_get_font(fontset(font), character);
        if (!chosen)
            return false;
        hb_font_t* shaped = pango_font_get_hb_font(chosen);
        hb_codepoint_t glyph = 0;
        bool found = false;
        if (shaped && hb_font_get_nominal_glyph(shaped, character, &glyph)) {
            // A covered character of a script with a shaper of its own may be substituted.
            found = simpleScript(character);
            width = static_cast<double>(hb_font_get_glyph_h_advance(shaped, glyph)) / PANGO_SCALE;
        } else if (shaped) {
            PangoRectangle logical;
            pango_font_get_glyph_extents(chosen, PANGO_GET_UNKNOWN_GLYPH(character), nullptr, &logical);
            width = toPoints(logical.width);
            found = true;
        }
        g_object_unref(chosen);
        ++advancedCharacters;
        return found;
    }

    // The width of the character alone as a layout gives it, without the layout's line breaking
    // and extents: the character itemized (the font and script its layout would take) and shaped,
    // its glyphs' advances summed. No line breaking and no glyph outlines loaded for extents, so
    // about half what a layout costs the first time and a fifth after; false for what
    // shapesAlone leaves to a layout.
    bool shapedWidth(char32_t character, const Font& font, double& width)
    {
        if (!drawable(font) || !shapesAlone(character))
            return false;
        char bytes[6];
        const int length = g_unichar_to_utf8(static_cast<gunichar>(character), bytes);
        auto lock = take();
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_font_desc_new(description(font)));
        GList* items = pango_itemize(context_, bytes, 0, length, attributes, nullptr);
        PangoGlyphString* glyphs = pango_glyph_string_new();
        int units = 0;
        for (GList* at = items; at; at = at->next) {
            auto* item = static_cast<PangoItem*>(at->data);
            pango_shape_with_flags(bytes + item->offset, item->length, bytes, length, &item->analysis, glyphs,
                                   PANGO_SHAPE_NONE);
            units += pango_glyph_string_get_width(glyphs);
            pango_item_free(item);
        }
        g_list_free(items);
        pango_glyph_string_free(glyphs);
        pango_attr_list_unref(attributes);
        width = toPoints(units);
        ++shapedCharacters;
        return true;
    }

private:
    Engine()
    {
        config_ = FcConfigCreate();
        if (!FcConfigParseAndLoadFromMemory(config_, reinterpret_cast<const FcChar8*>(kFontsConfig), FcTrue))
            std::fprintf(stderr, "TextMeasurer: the font configuration did not load\n");
        FcConfigBuildFonts(config_);
        if (!typefaceInstalled(kSystemFamily))
            std::fprintf(stderr, "TextMeasurer: font \"%s\" is missing; run scripts/setup\n", kSystemFamily);

        PangoFontMap* fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap), config_);
        // 72 dots an inch: one point is one pixel at scale 1.
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fontMap), 72.0);
        context_ = pango_font_map_create_context(fontMap);
        g_object_unref(fontMap);

        // Unhinted outlines and unrounded positions: widths scale with the size and do not
        // depend on the renderer's grid.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context_, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(context_, FALSE);
        pango_context_set_language(context_, pango_language_from_string(kLanguage));
        pango_context_set_base_dir(context_, PANGO_DIRECTION_LTR);

        layout_ = pango_layout_new(context_);
        pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
    }

    // The layout of a short text (a character drawn at a time, a number, a label of a word or two),
    // made once and kept: laying it out costs several times what drawing it does.
    PangoLayout* shortLayout(const std::string& text, const Font& font, double width, TextAlignment alignment)
    {
        ShortLayoutKey key{text, font, wrapWidth(width), alignment};
        if (auto found = shortLayouts_.find(key); found != shortLayouts_.end())
            return found->second;
        if (shortLayouts_.size() >= kKeptShortLayouts)
            forgetShortLayouts();
        PangoLayout* layout = pango_layout_new(context_);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        setUp(layout, font, width, alignment, 0);
        setText(layout, text);
        shortLayouts_.emplace(std::move(key), layout);
        return layout;
    }

    void forgetShortLayouts()
    {
        for (auto& [key, layout] : shortLayouts_)
            g_object_unref(layout);
        shortLayouts_.clear();
    }

    // Sets the font, the wrapping width, the alignment and the cut of a layout; true when it cuts.
    bool setUp(PangoLayout* layout, const Font& font, double width, TextAlignment alignment, int maxLines)
    {
        const bool wraps = wrapWidth(width) != kNoLimit;
        pango_layout_set_font_description(layout, description(font));
        pango_layout_set_width(layout, wraps ? pango_units_from_double(width) : -1);
        pango_layout_set_alignment(layout, pangoAlignment(alignment));
        const bool cuts = maxLines > 0 && wraps;
        if (cuts) {
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
            pango_layout_set_height(layout, -maxLines);
        }
        return cuts;
    }

    // Broken UTF-8 (a cut-off text, half of a surrogate pair) is laid out as replacement marks,
    // and clusters as ShownText bounds them; `laid` gets the text laid out while it lives.
    static void setText(PangoLayout* layout, std::string_view text,
                        const std::function<void(const ShownText&)>& laid = {})
    {
        std::string repaired;
        if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
            gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
            repaired = valid;
            g_free(valid);
            text = repaired;
        }
        const ShownText shown(text);
        const std::string_view laidText = shown.text();
        pango_layout_set_text(layout, laidText.data(), static_cast<int>(laidText.size()));
        countLaidOut(laidText);
        if (laid)
            laid(shown);
    }

    // Whether the limits keep a small part of a long text, so that laying that part out costs
    // less than remembering it by a hash of the whole.
    static bool boundedBy(const std::string& text, const Font& font, double width, double height, int maxLines)
    {
        if (width == kNoLimit || (height == kNoLimit && maxLines == 0))
            return false;
        size_t lines = maxLines > 0 ? size_t(maxLines) : SIZE_MAX;
        if (height != kNoLimit)
            lines = std::min<size_t>(lines, static_cast<size_t>(height / (font.size * kShortestLineEm)) + 1);
        // Four bytes a character at most.
        return lines < text.size() / 4 / charactersFitting(font, width);
    }

    static ResultKey keyFor(const std::string& text, const Font& font, double width, double height, int maxLines)
    {
        ResultKey key{{}, std::hash<std::string_view>()(text), text.size(), font, width, height, maxLines};
        if (text.size() <= kTextKeptInKey)
            key.text = text;
        return key;
    }

    void remember(ResultKey key, const std::shared_ptr<const LaidLines>& laid)
    {
        const size_t bytes = key.text.size() + laid->repaired.size() + laid->lines.size() * sizeof(LineSpan) + 128;
        if (bytes > kRememberedBytes / 2)
            return;
        if (results_.size() >= kRememberedResults || rememberedBytes_ + bytes > kRememberedBytes) {
            results_.clear();
            rememberedBytes_ = 0;
        }
        rememberedBytes_ += bytes;
        results_.emplace(std::move(key), laid);
    }

    // The lines of a whole text that the limits keep.
    static std::shared_ptr<const LaidLines> cut(const LaidLines& whole, double height, int maxLines)
    {
        auto laid = std::make_shared<LaidLines>();
        laid->repaired = whole.repaired;
        for (const LineSpan& line : whole.lines) {
            if (!keeps(*laid, line.bottom, height, maxLines)) {
                laid->next = line.start;
                laid->more = true;
                return laid;
            }
            keep(*laid, line);
        }
        laid->next = whole.next;
        laid->more = whole.more;
        laid->endsShort = whole.endsShort;
        return laid;
    }

    static bool keeps(const LaidLines& laid, double bottom, double height, int maxLines)
    {
        if (maxLines > 0 && laid.lines.size() >= size_t(maxLines))
            return false;
        return laid.lines.empty() || bottom <= height + kHeightSlack;
    }

    static void keep(LaidLines& laid, const LineSpan& line)
    {
        laid.lines.push_back(line);
        laid.width = std::max(laid.width, line.width);
        laid.height = line.bottom;
    }

    // Lays the text out a stretch at a time (see breakValidLines); broken UTF-8 (a cut-off text,
    // half of a surrogate pair) measures as replacement marks.
    std::shared_ptr<const LaidLines> breakLines(const std::string& text, const Font& font, double width,
                                                double height, int maxLines, std::unique_lock<std::mutex>& lock)
    {
        if (auto laid = breakValidLines(text, font, width, height, maxLines, lock))
            return laid;
        gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
        std::string repaired = valid;
        g_free(valid);
        auto laid = breakValidLines(repaired, font, width, height, maxLines, lock);
        laid->repaired = std::move(repaired);
        return laid;
    }

    // A line is settled once the line after it starts within the stretch (line breaking is
    // greedy, so what comes later cannot move its end); the next stretch starts at the first line
    // not settled. An unwrapped line settles once it is wider than any width limits, and the rest
    // of its paragraph is not laid out. Null when a stretch laid out is not valid UTF-8. Between
    // stretches the engine goes to whoever waits for it (the run loop, while a worker measures a
    // long text whole), so no one waits for more than a stretch.
    std::shared_ptr<LaidLines> breakValidLines(std::string_view text, const Font& font, double width, double height,
                                               int maxLines, std::unique_lock<std::mutex>& lock)
    {
        auto laid = std::make_shared<LaidLines>();
        const bool wraps = width != kNoLimit;
        const size_t mostOnALine = charactersFitting(font, wraps ? width : kWidestLimit, kLeastAdvanceEm);
        size_t stretch = firstStretch(font, width, height, maxLines);
        size_t from = 0;
        // Of the line at `from`, in pango units: wider than pango's int, as a text of a hundred
        // thousand lines is taller than an int of them holds.
        long long top = 0;
        for (bool first = true;; first = false) {
            if (!first)
                giveWay(lock);
            pango_layout_set_font_description(layout_, description(font));
            pango_layout_set_width(layout_, wraps ? pango_units_from_double(width) : -1);
            const size_t end = advance(text, from, stretch);
            const bool last = end == text.size();
            if (!g_utf8_validate(text.data() + from, static_cast<gssize>(end - from), nullptr))
                return nullptr;
            // Offsets of the lines count in the text given, past what the bound on clusters drops.
            const ShownText shown(text.substr(from, end - from));
            const std::string_view laidText = shown.text();
            pango_layout_set_text(layout_, laidText.data(), static_cast<int>(laidText.size()));
            countLaidOut(laidText);
            size_t settled = 0;
            size_t restart = from;
            long long restartTop = top;
            bool full = false;
            std::optional<std::pair<size_t, long long>> overfull;  // a line's start and top
            PangoLayoutIter* iter = pango_layout_get_iter(layout_);
            do {
                PangoRectangle logical;
                pango_layout_iter_get_line_extents(iter, nullptr, &logical);
                const PangoLayoutLine* pangoLine = pango_layout_iter_get_line_readonly(iter);
                const size_t start = from + shown.givenOffset(size_t(pangoLine->start_index));
                const bool lastInStretch = pango_layout_iter_at_last_line(iter);
                const bool overlong = !wraps && toPoints(logical.width) >= kWidestLimit;
                if (characters(laidText.substr(size_t(pangoLine->start_index), size_t(pangoLine->length))) > mostOnALine) {
                    overfull.emplace(start, top + logical.y);
                    break;
                }
                if (lastInStretch && !last && !overlong) {
                    restart = start;
                    restartTop = top + logical.y;
                    break;
                }
                const LineSpan line{start, toPoints(top + logical.y), toPoints(top + logical.y + logical.height),
                                    toPoints(logical.width)};
                if (!keeps(*laid, line.bottom, height, maxLines)) {
                    laid->next = start;
                    laid->more = true;
                    full = true;
                    break;
                }
                keep(*laid, line);
                ++settled;
                if (lastInStretch) {
                    restart = overlong && !last ? nextLineStart(text, end) : text.size();
                    restartTop = top + logical.y + logical.height;
                }
            } while (pango_layout_iter_next_line(iter));
            pango_layout_iter_free(iter);
            if (overfull) {
                cutOverfull(text, overfull->first, overfull->second, mostOnALine, height, maxLines, *laid);
                return laid;
            }
            if (full)
                return laid;
            if (restart >= text.size()) {
                laid->next = text.size();
                return laid;
            }
            if (settled == 0) {
                // Not one whole line in the stretch: glyphs narrower than planned, or an unwrapped
                // line not yet as wide as a limit.
                stretch *= 2;
                continue;
            }
            // The next stretch holds about as many lines as this one settled.
            const size_t characters = g_utf8_strlen(text.data() + from, static_cast<gssize>(restart - from));
            const size_t linesLeft = maxLines > 0 ? size_t(maxLines) - laid->lines.size() : kLinesPerStretch;
            stretch = std::max(kSmallestStretch, (std::min(linesLeft, kLinesPerStretch) + 1) * (characters / settled + 1));
            from = restart;
            top = restartTop;
        }
    }

    // Ends the lines at one that holds more than `most` characters (counted where it starts, at
    // `top`, in pango units): it keeps its first `most`, laid out alone as the line they make, and
    // the text ends after them, shown as a text cut there would be.
    void cutOverfull(std::string_view text, size_t start, long long top, size_t most, double height, int maxLines,
                     LaidLines& laid)
    {
        const size_t end = advance(text, start, most);
        const ShownText shown(text.substr(start, end - start));
        const std::string_view laidText = shown.text();
        pango_layout_set_text(layout_, laidText.data(), static_cast<int>(laidText.size()));
        countLaidOut(laidText);
        PangoRectangle logical;
        pango_layout_line_get_extents(pango_layout_get_line_readonly(layout_, 0), nullptr, &logical);
        const LineSpan line{start, toPoints(top), toPoints(top + logical.height), toPoints(logical.width)};
        laid.more = true;
        if (!keeps(laid, line.bottom, height, maxLines)) {
            laid.next = start;
            return;
        }
        keep(laid, line);
        laid.next = end;
        laid.endsShort = true;
    }

    // Enough characters for the lines wanted and one more; unwrapped lines start small and
    // double, as most end well before the widest width.
    static size_t firstStretch(const Font& font, double width, double height, int maxLines)
    {
        if (width == kNoLimit)
            return kFirstUnwrappedStretch;
        size_t lines = maxLines > 0 ? std::min(size_t(maxLines), kLinesPerStretch) : kLinesPerStretch;
        if (height != kNoLimit)
            lines = std::min<size_t>(lines, static_cast<size_t>(height / (font.size * kShortestLineEm)) + 1);
        return std::clamp((lines + 1) * charactersFitting(font, width, kTypicalAdvanceEm), kSmallestStretch,
                          kLargestFirstStretch);
    }

    PangoFontset* fontset(const Font& font)
    {
        auto key = std::make_tuple(font.family, font.size, font.bold, font.italic);
        auto found = fontsets_.find(key);
        if (found != fontsets_.end())
            return found->second;
        PangoFontset* made = pango_font_map_load_fontset(pango_context_get_font_map(context_), context_,
                                                         description(font), pango_context_get_language(context_));
        fontsets_.emplace(std::move(key), made);
        return made;
    }

    const PangoFontDescription* description(const Font& font)
    {
        auto key = std::make_tuple(font.family, font.size, font.bold, font.italic);
        auto found = descriptions_.find(key);
        if (found != descriptions_.end())
            return found->second;
        PangoFontDescription* made = pango_font_description_new();
        pango_font_description_set_family(made, families(font.family).c_str());
        pango_font_description_set_absolute_size(made, std::min(font.size, kLargestFontSize) * PANGO_SCALE);
        pango_font_description_set_weight(made, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(made, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        descriptions_.emplace(std::move(key), made);
        return made;
    }

    // A named typeface comes first with the system faces behind it for what it lacks; one that is
    // not installed is left out, so its text takes the system face.
    std::string families(const std::string& family)
    {
        std::string name = family;
        std::erase(name, ',');  // a comma would add a family of the caller's choosing
        if (name.empty() || !typefaceInstalled(name))
            return kSystemFamilies;
        return name + "," + kSystemFamilies;
    }

    bool typefaceInstalled(const std::string& family)
    {
        auto found = typefaces_.find(family);
        if (found != typefaces_.end())
            return found->second;
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
        FcFontSet* fonts = FcFontList(config_, pattern, objects);
        const bool installed = fonts && fonts->nfont > 0;
        if (fonts)
            FcFontSetDestroy(fonts);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        typefaces_.emplace(family, installed);
        return installed;
    }

    // Takes the engine's lock, counted among those waiting for it until it has it.
    std::unique_lock<std::mutex> take()
    {
        ++waiting_;
        std::unique_lock lock(mutex_);
        --waiting_;
        return lock;
    }

    // Lets every thread waiting for the lock have it first, then takes it again.
    void giveWay(std::unique_lock<std::mutex>& lock)
    {
        if (waiting_.load() == 0)
            return;
        lock.unlock();
        while (waiting_.load() > 0)
            std::this_thread::yield();
        ++waiting_;
        lock.lock();
        --waiting_;
    }

    std::mutex mutex_;
    std::atomic<int> waiting_{0};
    FcConfig* config_ = nullptr;
    PangoContext* context_ = nullptr;
    PangoLayout* layout_ = nullptr;
    std::map<std::tuple<std::string, double, bool, bool>, PangoFontDescription*> descriptions_;
    std::map<std::string, bool> typefaces_;
    std::map<std::tuple<std::string, double, bool, bool>, PangoFontset*> fontsets_;
    std::unordered_map<ResultKey, std::shared_ptr<const LaidLines>, ResultKeyHash> results_;
    std::unordered_map<ShortLayoutKey, PangoLayout*, ShortLayoutKeyHash> shortLayouts_;
    size_t rememberedBytes_ = 0;
};

}  // namespace

KeptLayout::~KeptLayout()
{
    if (layout)
        Engine::shared().release(layout);
}

std::shared_ptr<const LaidLines> layLines(const std::string& text, const Font& font, Size maxSize, int maxLines)
{
    return Engine::shared().lines(text, font, maxSize, maxLines);
}

size_t oneLineMore(std::string_view text, size_t from, const Font& font, double width)
{
    return advance(text, from, charactersFitting(font, wrapWidth(width))) - from;
}

void withLayout(const std::string& text, const Font& font, Size size, TextAlignment alignment, int maxLines,
                const std::function<void(PangoLayout*)>& use)
{
    Engine& engine = Engine::shared();
    std::shared_ptr<const LaidLines> laid;
    const std::string_view shown = engine.shownPart(text, font, size, maxLines, laid);
    engine.withLayout(shown, font, size.width, alignment, maxLines,
                      [&](PangoLayout* layout, const ShownText&) { use(layout); });
}

std::shared_ptr<KeptLayout> keepLayout(std::string_view text, const Font& font, double width, TextAlignment alignment,
                                       int maxLines)
{
    return Engine::shared().keepLayout(text, font, width, alignment, maxLines);
}

void withKeptLayout(KeptLayout& kept, const std::function<void(PangoLayout*)>& use)
{
    Engine::shared().withKeptLayout(kept, use);
}

Rect insertionPoint(const std::string& text, const Font& font, double width, size_t index)
{
    Rect caret{0, 0, 0, 0};
    bool laid = false;
    Engine::shared().withLayout(text, font, width, TextAlignment::Left, 0, [&](PangoLayout* layout, const ShownText& shown) {
        PangoRectangle strong, weak;
        const size_t laidIndex = shown.shownOffset(index);
        const int at = static_cast<int>(std::min(laidIndex, std::strlen(pango_layout_get_text(layout))));
        pango_layout_get_cursor_pos(layout, at, &strong, &weak);
        caret = {toPoints(strong.x), toPoints(strong.y), 0, toPoints(strong.height)};
        laid = true;
    });
    if (!laid) caret.height = TextMeasurer::lineHeight(font);
    return caret;
}

size_t insertionIndexAt(const std::string& text, const Font& font, double width, Point point)
{
    size_t found = 0;
    Engine::shared().withLayout(text, font, width, TextAlignment::Left, 0, [&](PangoLayout* layout, const ShownText& shown) {
        int index = 0, trailing = 0;
        pango_layout_xy_to_index(layout, static_cast<int>(point.x * PANGO_SCALE),
                                 static_cast<int>(point.y * PANGO_SCALE), &index, &trailing);
        const char* laidText = pango_layout_get_text(layout);
        const char* at = laidText + index;
        // A point on the right half of a character puts the insertion point after it.
        if (trailing > 0 && *at) at = g_utf8_offset_to_pointer(at, trailing);
        found = shown.givenOffset(static_cast<size_t>(at - laidText));
    });
    return std::min(found, text.size());
}

std::vector<size_t> caretStops(std::string_view text)
{
    std::vector<size_t> stops{0};
    if (text.empty() || !g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        // Malformed text: every byte is a character of its own.
        for (size_t i = 1; i <= text.size(); ++i) stops.push_back(i);
        return stops;
    }
    const glong characters = g_utf8_strlen(text.data(), static_cast<gssize>(text.size()));
    std::vector<PangoLogAttr> attrs(static_cast<size_t>(characters) + 1);
    pango_get_log_attrs(text.data(), static_cast<int>(text.size()), -1, pango_language_from_string("zh-cn"),
                        attrs.data(), static_cast<int>(attrs.size()));
    const char* at = text.data();
    for (glong i = 1; i <= characters; ++i) {
        at = g_utf8_next_char(at);
        if (attrs[static_cast<size_t>(i)].is_cursor_position) stops.push_back(static_cast<size_t>(at - text.data()));
    }
    if (stops.back() != text.size()) stops.push_back(text.size());
    return stops;
}

std::pair<size_t, size_t> wordAround(std::string_view text, size_t index)
{
    index = std::min(index, text.size());
    if (text.empty() || !g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        const size_t at = index < text.size() ? index : text.size() - (text.empty() ? 0 : 1);
        return {at, std::min(at + 1, text.size())};
    }
    const size_t characters = static_cast<size_t>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())));
    std::vector<PangoLogAttr> attrs(characters + 1);
    pango_get_log_attrs(text.data(), static_cast<int>(text.size()), -1, pango_language_from_string("zh-cn"),
                        attrs.data(), static_cast<int>(attrs.size()));
    // Byte offsets of the character boundaries.
    std::vector<size_t> offsets{0};
    for (const char* at = text.data(); offsets.size() <= characters;) {
        at = g_utf8_next_char(at);
        offsets.push_back(static_cast<size_t>(at - text.data()));
    }
    size_t c = static_cast<size_t>(std::upper_bound(offsets.begin(), offsets.end(), index) - offsets.begin()) - 1;
    if (c >= characters) c = characters - 1;
    // Inside a word: one started at or before the character and none ended between.
    size_t from = c;
    bool inWord = false;
    for (size_t i = c + 1; i-- > 0;) {
        if (attrs[i].is_word_start) {
            from = i;
            inWord = true;
            break;
        }
        if (attrs[i].is_word_end && i <= c) break;
    }
    if (inWord) {
        size_t to = c + 1;
        while (to < characters && !attrs[to].is_word_end) ++to;
        return {offsets[from], offsets[to]};
    }
    // Space or punctuation: that character with whatever joins it on screen.
    size_t from1 = c, to1 = c + 1;
    while (from1 > 0 && !attrs[from1].is_cursor_position) --from1;
    while (to1 < characters && !attrs[to1].is_cursor_position) ++to1;
    return {offsets[from1], offsets[to1]};
}

size_t charactersLaidOut() { return laidOutCharacters; }

size_t charactersLaidOutHere() { return laidOutHere; }

size_t charactersAdvanced() { return advancedCharacters; }

size_t charactersShaped() { return shapedCharacters; }

double characterWidth(char32_t character, const Font& font)
{
    double width = 0;
    if (Engine::shared().advanceOf(character, font, width) || Engine::shared().shapedWidth(character, font, width))
        return width;
    char bytes[6];
    const int length = g_unichar_to_utf8(static_cast<gunichar>(character), bytes);
    return layLines(std::string(bytes, static_cast<size_t>(length)), font, {kNoLimit, kNoLimit}, 0)->width;
}

FontMetrics fontMetrics(const Font& font)
{
    // Every page asks for the metrics of each of its fonts; two layouts make them, so they are
    // kept (a page uses a handful of fonts).
    static std::mutex mutex;
    static auto* kept = new std::map<std::tuple<std::string, double, bool, bool>, FontMetrics>;
    const auto key = std::make_tuple(font.family, font.size, font.bold, font.italic);
    {
        std::lock_guard lock(mutex);
        if (auto found = kept->find(key); found != kept->end())
            return found->second;
    }
    FontMetrics metrics;
    withLayout("中", font, {kNoLimit, kNoLimit}, TextAlignment::Left, 0, [&](PangoLayout* layout) {
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        metrics.ascent = toPoints(pango_layout_get_baseline(layout));
        metrics.descent = toPoints(logical.height) - metrics.ascent;
    });
    withLayout("x", font, {kNoLimit, kNoLimit}, TextAlignment::Left, 0, [&](PangoLayout* layout) {
        PangoRectangle ink;
        pango_layout_get_extents(layout, &ink, nullptr);
        metrics.xHeight = toPoints(pango_layout_get_baseline(layout) - ink.y);
    });
    std::lock_guard lock(mutex);
    kept->emplace(key, metrics);
    return metrics;
}

bool hasTypeface(const std::string& family) { return Engine::shared().hasTypeface(family); }

void forgetResults() { Engine::shared().forgetResults(); }

}  // namespace platform::fontengine
