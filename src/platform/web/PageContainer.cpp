/*
 * Answers the HTML engine's container callbacks for one page: it makes and measures fonts,
 * resolves addresses and caches them, asks PagePictures for pictures and their sizes, feeds
 * imported stylesheets from the given map, and draws into the PageDrawing passed as the engine's
 * hdc. Text the engine draws word by word is joined into runs and painted only when something else
 * is drawn, a clip changes, or endDrawing runs. endDrawing must therefore close each drawing pass.
 * viewport_ gives the client rect and the media features the page's styles see.
 */
#include "platform/web/PageContainer.h"

#include "platform/gfx/FontEngine.h"
#include "platform/web/HtmlBounds.h"
#include "platform/web/PageDrawing.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/web/PagePictures.h"
#include "platform/web/WebAddress.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

// Returned by get_default_font_size, in CSS px.
constexpr int kDefaultFontSize = 16;
// A tiled background stops here (a 1-pixel picture over a long page).
constexpr int kMostTiles = 4096;

Color colorOf(const litehtml::web_color& c) { return Color{c.red, c.green, c.blue, c.alpha}; }

Rect rectOf(const litehtml::position& p) { return Rect(p.x, p.y, p.width, p.height); }

// The hdc handle carries a PageDrawing pointer as an integer.
PageDrawing& drawingOf(litehtml::uint_ptr hdc) { return *reinterpret_cast<PageDrawing*>(hdc); }

// The first family of a CSS font list; generic and unnamed families are the system face.
std::string familyOf(const char* faceName)
{
    // A null face name gives the system face. For example, "\"Helvetica Neue\", Arial" gives
    // Helvetica Neue, and " Serif " gives empty because generic names match in any case.
    std::string list = faceName ? faceName : "";
    std::string first = list.substr(0, list.find(','));
    first.erase(std::remove_if(first.begin(), first.end(), [](char c) { return c == '"' || c == '\''; }), first.end());
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    first.erase(first.begin(), std::find_if_not(first.begin(), first.end(), blank));
    first.erase(std::find_if_not(first.rbegin(), first.rend(), blank).base(), first.end());
    std::string lower = first;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* generic : {"serif", "sans-serif", "monospace", "cursive", "fantasy", "system-ui"})
        if (lower == generic) return {};
    return first;
}

// Characters a line may break around with no space between them (Chinese, Japanese, their
// punctuation and full-width forms).
bool breaksAround(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x303F) || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// The code point starting at text[i] and its length in bytes (a broken byte counts as one).
char32_t codePointAt(const std::string_view text, size_t i, size_t& length)
{
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4.
    // Any other byte counts as one.
    length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the text is taken as its single lead byte.
    if (i + length > text.size()) length = 1;
    if (length == 1) return b;
    // The mask keeps the lead byte's payload bits: 0x1F for length 2, 0x0F for 3, 0x07 for 4. For
    // example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    char32_t c = b & (0xFF >> (length + 1));
    for (size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    return c;
}

}  // namespace

PageContainer::PageContainer(std::string pageAddress, const std::map<std::string, PageStylesheet>& stylesheets,
                             PagePictures& pictures)
    : page_(std::move(pageAddress)), base_(page_), stylesheets_(stylesheets), pictures_(pictures)
{
}

std::string PageContainer::resolve(const char* reference, const char* baseurl) const
{
    // The engine asks for a picture's address each time it lays it out and draws it.
    std::string key = base_;
    key += '\n';
    key += baseurl ? baseurl : "";
    key += '\n';
    key += reference ? reference : "";
    if (auto found = resolved_.find(key); found != resolved_.end()) return found->second;
    // A null or empty baseurl means base_; a given one is first resolved against base_.
    const std::string base = baseurl && *baseurl ? resolveAddress(base_, baseurl) : base_;
    std::string address = resolveAddress(base, reference ? reference : "");
    resolved_.emplace(std::move(key), address);
    return address;
}

litehtml::uint_ptr PageContainer::create_font(const char* faceName, int size, int weight, litehtml::font_style italic,
                                              unsigned int decoration, litehtml::font_metrics* fm)
{
    PageFont entry;
    // Sizes below 1 become 1, and weights of 600 and more are bold.
    entry.font = Font{familyOf(faceName), double(std::max(size, 1)), weight >= 600, italic == litehtml::fontStyleItalic};
    entry.decoration = decoration;
    const fontengine::FontMetrics metrics = fontengine::fontMetrics(entry.font);
    entry.ascent = metrics.ascent;
    entry.xHeight = metrics.xHeight;
    // A space's width is measured as the difference between "a a" and "aa", rounded to whole px;
    // draw_text uses it to join words.
    entry.spaceWidth = static_cast<int>(std::lround(TextMeasurer::lineWidth("a a", entry.font) -
                                                    TextMeasurer::lineWidth("aa", entry.font)));
    if (fm) {
        fm->ascent = static_cast<int>(std::lround(metrics.ascent));
        fm->descent = static_cast<int>(std::lround(metrics.descent));
        // The height is the sum of the rounded ascent and descent, so it stays whole.
        fm->height = fm->ascent + fm->descent;
        fm->x_height = static_cast<int>(std::lround(metrics.xHeight));
        // Underlined text is underlined across its spaces too.
        fm->draw_spaces = decoration != litehtml::font_decoration_none;
    }
    fonts_.push_back(std::move(entry));
    // The handle is the font's position counted from 1: the first font made is 1, so 0 is never a
    // font.
    return fonts_.size();
}

int PageContainer::text_width(const char* text, litehtml::uint_ptr hFont)
{
    PageFont& font = fontOf(hFont);
    // Each font caches widths by text: a text is measured only the first time it is asked for.
    auto [at, added] = font.widths.try_emplace(text, 0);
    if (added) at->second = static_cast<int>(std::lround(TextMeasurer::lineWidth(text, font.font)));
    return at->second;
}

void PageContainer::draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr hFont,
                              litehtml::web_color color, const litehtml::position& pos)
{
    // Kept so that flushRun and the clip calls can reach the drawing between callbacks.
    drawing_ = &drawingOf(hdc);
    const size_t font = hFont;
    const Color c = colorOf(color);
    const PageFont& look = fontOf(hFont);
    // A run goes on only with the same font, color and top, and only while it has text. A piece
    // starting at the run's right edge is appended directly; one starting one space width further
    // is appended after a space. For example, with a space width of 4, "Hello" at x 0 with width
    // 40 and then "world" at x 44 make the run "Hello world". Anything else ends the run.
    const bool sameLook = !run_.text.empty() && run_.font == font && run_.color == c && run_.top == pos.y;
    if (sameLook && pos.x == run_.right) {
        run_.text += text;
    } else if (sameLook && pos.x == run_.right + look.spaceWidth) {
        run_.text += ' ';
        run_.text += text;
    } else {
        flushRun();
        run_ = Run{font, c, pos.y, pos.height, pos.x, pos.x, text};
    }
    // The right edge moves on for the next piece to compare against.
    run_.right = pos.x + pos.width;
}

void PageContainer::flushRun()
{
    if (run_.text.empty() || !drawing_) return;
    const PageFont& look = fontOf(run_.font);
    const double width = run_.right - run_.left;
    // Room to spare, so that rounding never wraps the run.
    drawing_->text(std::move(run_.text), look.font, run_.color,
                   Rect(run_.left, run_.top, width + look.font.size, run_.height));
    // The line thickness is the font size over 16, and at least 1: a 16 px font gives 1, a 32 px
    // one gives 2. The underline sits one thickness below the baseline, the line-through half the
    // x-height above it, and the overline on the run's top.
    const double baseline = run_.top + look.ascent;
    const double thickness = std::max(1.0, look.font.size / 16);
    if (look.decoration & litehtml::font_decoration_underline)
        drawing_->fill(Rect(run_.left, baseline + thickness, width, thickness), run_.color);
    if (look.decoration & litehtml::font_decoration_linethrough)
        drawing_->fill(Rect(run_.left, baseline - look.xHeight / 2, width, thickness), run_.color);
    if (look.decoration & litehtml::font_decoration_overline)
        drawing_->fill(Rect(run_.left, run_.top, width, thickness), run_.color);
    // Emptied after the move so that the next draw_text starts a new run.
    run_.text.clear();
}

void PageContainer::endDrawing()
{
    // Without this the last run of a pass would stay undrawn.
    flushRun();
    drawing_ = nullptr;
}

// 96 px to 72 pt: 12 pt gives 16 px.
int PageContainer::pt_to_px(int pt) const { return static_cast<int>(std::lround(pt * 96.0 / 72.0)); }

int PageContainer::get_default_font_size() const { return kDefaultFontSize; }

const char* PageContainer::get_default_font_name() const { return "sans-serif"; }

void PageContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker)
{
    // Pending text is painted first so that it lies under what the engine draws after it.
    flushRun();
    PageDrawing& drawing = drawingOf(hdc);
    const Rect box = rectOf(marker.pos);
    const Color color = colorOf(marker.color);
    if (!marker.image.empty()) {
        std::string address = resolve(marker.image.c_str(), marker.baseurl);
        // A picture marker whose size is not yet known draws nothing at all, not even the plain
        // bullet.
        if (pictures_.sizeOf(address)) drawing.picture(std::move(address), box);
        return;
    }
    Path path;
    switch (marker.marker_type) {
    case litehtml::list_style_type_none:
        return;
    case litehtml::list_style_type_circle:
    case litehtml::list_style_type_disc:
        // The circle's radius is half the box's width.
        path.arc({box.midX(), box.midY()}, box.width / 2, 0, 2 * std::numbers::pi);
        path.close();
        if (marker.marker_type == litehtml::list_style_type_disc)
            drawing.fillPath(path, box, color);
        else
            drawing.strokePath(path, box, StrokeStyle{color, 1});
        return;
    case litehtml::list_style_type_square:
        drawing.fill(box, color);
        return;
    default: {
        // Numbered kinds are numbered in decimals, right before the item.
        const PageFont& look = fontOf(marker.font ? marker.font : 1);
        const std::string number = std::to_string(marker.index) + ".";
        const double width = TextMeasurer::lineWidth(number, look.font);
        const double lineTop = box.midY() - (look.ascent - look.xHeight / 2);
        drawing.text(number, look.font, color, Rect(box.x - width, lineTop, width + look.font.size, look.font.size * 2));
    }
    }
}

void PageContainer::load_image(const char* src, const char* baseurl, bool)
{
    // Only marks the picture as wanted; it is fetched when PagePictures is asked to fetch what is
    // wanted.
    pictures_.want(resolve(src, baseurl));
}

void PageContainer::get_image_size(const char* src, const char* baseurl, litehtml::size& sz)
{
    const auto size = pictures_.sizeOf(resolve(src, baseurl));
    // A picture whose size is not yet known is 0 by 0.
    sz.width = size ? static_cast<int>(size->width) : 0;
    sz.height = size ? static_cast<int>(size->height) : 0;
}

void PageContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg)
{
    flushRun();
    PageDrawing& drawing = drawingOf(hdc);
    // A fully transparent color fills nothing.
    if (bg.color.alpha > 0) drawing.fill(rectOf(bg.clip_box), colorOf(bg.color));
    if (!bg.image.empty()) drawPicture(drawing, resolve(bg.image.c_str(), bg.baseurl.c_str()), bg);
}

void PageContainer::drawPicture(PageDrawing& drawing, const std::string& address, const litehtml::background_paint& bg)
{
    // One the page gives a size (a picture with its width and height) is drawn once it is in,
    // without laying the page out again; others wait for their own size.
    const auto natural = pictures_.sizeOf(address);
    // The size the page gives comes first, then the picture's own size; with neither, nothing is
    // drawn.
    Size size{double(bg.image_size.width), double(bg.image_size.height)};
    if ((size.width <= 0 || size.height <= 0) && natural) size = *natural;
    if (size.width <= 0 || size.height <= 0) return;
    const Rect clip = rectOf(bg.clip_box);
    const bool repeatX = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
    const bool repeatY = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
    double x0 = bg.position_x, y0 = bg.position_y;
    // A repeating tile start moves back by whole tiles to the clip's edge or before it. For
    // example, with position 30, clip 0 and width 20, ceil(1.5) is 2 and the start becomes -10.
    // When a direction does not repeat, its end is start + 1, so its loop runs once.
    if (repeatX) x0 -= std::ceil((x0 - clip.x) / size.width) * size.width;
    if (repeatY) y0 -= std::ceil((y0 - clip.y) / size.height) * size.height;
    const double x1 = repeatX ? clip.maxX() : x0 + 1, y1 = repeatY ? clip.maxY() : y0 + 1;
    drawing.pushClip(clip);
    int tiles = 0;
    // The tile count covers both loops together, so drawing stops after kMostTiles tiles in all.
    for (double y = y0; y < y1 && tiles < kMostTiles; y += size.height)
        for (double x = x0; x < x1 && tiles < kMostTiles; x += size.width, ++tiles)
            drawing.picture(address, Rect(x, y, size.width, size.height));
    drawing.popClip();
}

void PageContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                 const litehtml::position& draw_pos, bool)
{
    flushRun();
    PageDrawing& drawing = drawingOf(hdc);
    const Rect box = rectOf(draw_pos);
    // Each side is filled as a solid strip in any style but none or hidden. Corners are filled by
    // both of their sides, and the rounding flag is not used.
    auto side = [&](const litehtml::border& b, Rect strip) {
        if (b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden)
            drawing.fill(strip, colorOf(b.color));
    };
    side(borders.top, Rect(box.x, box.y, box.width, borders.top.width));
    side(borders.bottom, Rect(box.x, box.maxY() - borders.bottom.width, box.width, borders.bottom.width));
    side(borders.left, Rect(box.x, box.y, borders.left.width, box.height));
    side(borders.right, Rect(box.maxX() - borders.right.width, box.y, borders.right.width, box.height));
}

void PageContainer::set_base_url(const char* base_url)
{
    // An empty base is ignored. A relative one resolves against the page's own address, not
    // against an earlier base.
    if (base_url && *base_url) base_ = resolveAddress(page_, base_url);
}

void PageContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt)
{
    // Capitalize changes only the first byte of the text it is given.
    if (tt == litehtml::text_transform_uppercase)
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    else if (tt == litehtml::text_transform_lowercase)
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    else if (tt == litehtml::text_transform_capitalize && !text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
}

void PageContainer::import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl)
{
    const std::string address = resolve(url.c_str(), baseurl.c_str());
    // The sheet's own address becomes its base, so its relative references resolve against it.
    baseurl = address;
    text.clear();
    // An address that is not a web address gives empty text and is not listed as missing.
    if (!isWebAddress(address)) return;
    // A sheet is read once a page: one importing itself, or two importing each other, would
    // have the engine read them again until its stack ran out.
    if (!imported_.insert(address).second) return;
    if (auto found = stylesheets_.find(address); found != stylesheets_.end()) {
        // HtmlBounds::stylesheet takes its work out of styleRoom_, and the difference counts as
        // imported work. For example, a room of 1000 left at 300 adds 700.
        const size_t room = styleRoom_.work;
        text = HtmlBounds::stylesheet(found->second.text(), styleRoom_);
        importedStyleWork_ += room - styleRoom_.work;
        return;
    }
    // Each missing sheet is listed once, in the order it was first met.
    if (std::find(missing_.begin(), missing_.end(), address) == missing_.end()) missing_.push_back(address);
}

void PageContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool valid_x, bool valid_y)
{
    flushRun();
    // Outside a drawing pass nothing is pushed; del_clip checks the same, so pushes and pops stay
    // paired.
    if (!drawing_) return;
    constexpr double kFar = 1e7;
    Rect clip = rectOf(pos);
    // An axis the engine marks as not valid gets a clip 2e7 wide, which in effect does not clip
    // along it; border radii are not used.
    if (!valid_x) clip.x = -kFar, clip.width = 2 * kFar;
    if (!valid_y) clip.y = -kFar, clip.height = 2 * kFar;
    drawing_->pushClip(clip);
}

void PageContainer::del_clip()
{
    flushRun();
    if (drawing_) drawing_->popClip();
}

void PageContainer::get_client_rect(litehtml::position& client) const
{
    // The viewport's width and height, cut to whole px.
    client = litehtml::position(0, 0, static_cast<int>(viewport_.width), static_cast<int>(viewport_.height));
}

void PageContainer::get_media_features(litehtml::media_features& media) const
{
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = static_cast<int>(viewport_.width);
    media.height = media.device_height = static_cast<int>(viewport_.height);
    // The page's styles see a screen of 8-bit color at 96 dpi, as wide and tall as the viewport.
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = 96;
}

void PageContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const
{
    // Every page is given the language zh and the culture zh-CN, whatever the page itself says.
    language = "zh";
    culture = "zh-CN";
}

void PageContainer::split_text(const char* text, const std::function<void(const char*)>& on_word,
                               const std::function<void(const char*)>& on_space)
{
    // A null text splits into nothing.
    const std::string_view all(text ? text : "");
    std::string word;
    auto flush = [&] {
        if (!word.empty()) on_word(word.c_str());
        word.clear();
    };
    // Walks the text by code point. Each whitespace character is reported alone as a space, each
    // character in breaksAround as a word of its own, and other characters build up a word. For
    // example, "ab 中c" gives the word "ab", the space " ", the word "中" and the word "c".
    for (size_t i = 0, length = 1; i < all.size(); i += length) {
        const char32_t c = codePointAt(all, i, length);
        const std::string piece(all.substr(i, length));
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            flush();
            on_space(piece.c_str());
        } else if (breaksAround(c)) {
            flush();
            on_word(piece.c_str());
        } else {
            word += piece;
        }
    }
    // The word the text ends with is reported too.
    flush();
}

}  // namespace platform
