#include "platform/ui/TextMeasurer.h"
#include "platform/ui/FontEngine.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

namespace platform {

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

// Pango takes widths and sizes in whole 1/1024 units of an int; beyond these a width limits
// nothing anyway, and no screen uses such a font.
constexpr double kWidestLimit = 1e6;
constexpr double kLargestFontSize = 4096;

// Lists measure the same texts again on every reload, and the emoji layout measures one
// character at a time, so results are kept; the store is emptied when it grows past this.
constexpr size_t kRememberedResults = 8192;

double toPoints(int pangoUnits) { return static_cast<double>(pangoUnits) / PANGO_SCALE; }

bool isLimit(double value) { return value > 0 && std::isfinite(value); }

// The pango state behind the measurer. Pango objects are not thread-safe, so one lock covers
// every use; one context and one layout are reused for all calls, and font descriptions are
// made once per font.
class Engine {
public:
    static Engine& shared()
    {
        // Never destroyed: measuring may still happen while other statics are torn down.
        static Engine* engine = new Engine;
        return *engine;
    }

    TextMetrics measure(const std::string& text, const Font& font, Size maxSize, int maxLines)
    {
        if (text.empty() || !(font.size > 0) || !std::isfinite(font.size))
            return {};
        const double width = isLimit(maxSize.width) && maxSize.width < kWidestLimit ? maxSize.width : kNoLimit;
        const double height = isLimit(maxSize.height) ? maxSize.height : kNoLimit;
        ResultKey key{text, font, width, height, std::max(maxLines, 0)};
        std::lock_guard lock(mutex_);
        if (auto found = results_.find(key); found != results_.end())
            return found->second;
        pango_layout_set_font_description(layout_, description(font));
        pango_layout_set_width(layout_, width == kNoLimit ? -1 : pango_units_from_double(width));
        setText(text);
        const TextMetrics metrics = collectLines(height, key.maxLines);
        if (results_.size() >= kRememberedResults)
            results_.clear();
        results_.emplace(std::move(key), metrics);
        return metrics;
    }

    void withLayout(const std::string& text, const Font& font, double width, TextAlignment alignment, int maxLines,
                    const std::function<void(PangoLayout*)>& use)
    {
        if (text.empty() || !(font.size > 0) || !std::isfinite(font.size))
            return;
        const bool wraps = isLimit(width) && width < kWidestLimit;
        std::lock_guard lock(mutex_);
        pango_layout_set_font_description(layout_, description(font));
        pango_layout_set_width(layout_, wraps ? pango_units_from_double(width) : -1);
        pango_layout_set_alignment(layout_, alignment == TextAlignment::Center  ? PANGO_ALIGN_CENTER
                                            : alignment == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                                : PANGO_ALIGN_LEFT);
        const bool cuts = maxLines > 0 && wraps;
        if (cuts) {
            pango_layout_set_ellipsize(layout_, PANGO_ELLIPSIZE_END);
            pango_layout_set_height(layout_, -maxLines);
        }
        setText(text);
        use(layout_);
        // Measuring never sets these, so they go back to what it expects.
        pango_layout_set_alignment(layout_, PANGO_ALIGN_LEFT);
        if (cuts) {
            pango_layout_set_ellipsize(layout_, PANGO_ELLIPSIZE_NONE);
            pango_layout_set_height(layout_, -1);
        }
    }

    bool hasTypeface(const std::string& family)
    {
        std::lock_guard lock(mutex_);
        return typefaceInstalled(family);
    }

private:
    static constexpr double kNoLimit = TextMeasurer::kNoLimit;

    struct ResultKey {
        std::string text;
        Font font;
        double width, height;
        int maxLines;
        bool operator==(const ResultKey&) const = default;
    };

    struct ResultKeyHash {
        size_t operator()(const ResultKey& key) const
        {
            size_t hash = std::hash<std::string>()(key.text);
            for (size_t part : {std::hash<std::string>()(key.font.family), std::hash<double>()(key.font.size),
                                size_t(key.font.bold) << 1 | size_t(key.font.italic), std::hash<double>()(key.width),
                                std::hash<double>()(key.height), std::hash<int>()(key.maxLines)})
                hash = hash * 31 + part;
            return hash;
        }
    };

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

    void setText(const std::string& text)
    {
        if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
            pango_layout_set_text(layout_, text.data(), static_cast<int>(text.size()));
            return;
        }
        // Broken UTF-8 (a cut-off text, half of a surrogate pair) measures as replacement marks.
        gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
        pango_layout_set_text(layout_, valid, -1);
        g_free(valid);
    }

    TextMetrics collectLines(double maxHeight, int maxLines)
    {
        // Half a pango unit of slack, so a height measured earlier fits its own lines again.
        const double slack = 0.5 / PANGO_SCALE;
        TextMetrics metrics;
        int widest = 0;
        int bottom = 0;
        PangoLayoutIter* iter = pango_layout_get_iter(layout_);
        do {
            if (maxLines > 0 && metrics.lineCount >= maxLines)
                break;
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            const int lineBottom = logical.y + logical.height;
            if (metrics.lineCount > 0 && toPoints(lineBottom) > maxHeight + slack)
                break;
            widest = std::max(widest, logical.width);
            bottom = lineBottom;
            ++metrics.lineCount;
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
        metrics.size = {toPoints(widest), toPoints(bottom)};
        return metrics;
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

    std::mutex mutex_;
    FcConfig* config_ = nullptr;
    PangoContext* context_ = nullptr;
    PangoLayout* layout_ = nullptr;
    std::map<std::tuple<std::string, double, bool, bool>, PangoFontDescription*> descriptions_;
    std::map<std::string, bool> typefaces_;
    std::unordered_map<ResultKey, TextMetrics, ResultKeyHash> results_;
};

}  // namespace

void fontengine::withLayout(const std::string& text, const Font& font, double width, TextAlignment alignment,
                            int maxLines, const std::function<void(PangoLayout*)>& use)
{
    Engine::shared().withLayout(text, font, width, alignment, maxLines, use);
}

double TextMeasurer::lineWidth(const std::string& text, const Font& font)
{
    return measure(text, font, {kNoLimit, kNoLimit}).size.width;
}

Size TextMeasurer::textSize(const std::string& text, const Font& font, Size maxSize, int maxLines)
{
    return measure(text, font, maxSize, maxLines).size;
}

double TextMeasurer::lineHeight(const Font& font)
{
    // An ideograph: the system face's line box, the one Chinese text is laid out in.
    return measure("中", font, {kNoLimit, kNoLimit}).size.height;
}

int TextMeasurer::lineCount(const std::string& text, const Font& font, double width)
{
    return measure(text, font, {width, kNoLimit}).lineCount;
}

TextMetrics TextMeasurer::measure(const std::string& text, const Font& font, Size maxSize, int maxLines)
{
    return Engine::shared().measure(text, font, maxSize, maxLines);
}

bool TextMeasurer::hasTypeface(const std::string& family)
{
    return !family.empty() && Engine::shared().hasTypeface(family);
}

}  // namespace platform
