/*
 * Implements DataUtils. The methods here check phone numbers against regexes, scale pictures, turn
 * stamped times into relative or reformatted text through DateFormat, and look up a view's
 * controller. They also split message text into plain runs and emoji tokens. getMessageRange fills
 * the array that getContentSize later measures, and both check tokens against
 * EmojiTable::shared().
 */
#include "core/DataUtils.h"

#include "core/DateFormat.h"
#include "core/EmojiTable.h"
#include "core/GlyphWidthTable.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Utf16.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/View.h"

#include <cmath>
#include <cstdio>
#include <regex>

using platform::Value;

namespace {

// How many UTF-16 units the text starts with, counting no further than limit.
size_t utf16UnitsUpTo(std::string_view text, size_t limit)
{
    // Lead bytes set the step: 1 byte for ASCII, 2, 3 or 4 for multi-byte leads, and 1 for
    // anything else. Continuation bytes are not checked. Only 4-byte sequences count as two UTF-16
    // units. For example, "[ab" gives 3.
    size_t units = 0;
    for (size_t i = 0; i < text.size() && units < limit;) {
        auto lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return units;
}

std::string format(const char* pattern, int number)
{
    // Output longer than 63 bytes is cut off by snprintf.
    char text[64];
    std::snprintf(text, sizeof text, pattern, number);
    return text;
}

std::optional<std::string> reformat(const std::string& text, const char* from, const char* to)
{
    // An empty or unparsable text gives nothing.
    if (text.empty()) return std::nullopt;
    auto moment = DateFormat(from).parse(text);
    if (!moment) return std::nullopt;
    return DateFormat(to).format(*moment);
}

bool isEmojiToken(const std::string& element, const EmojiTable& table)
{
    // A bracketed text that is not in the table is not a token, so it is measured as plain text.
    return element.size() >= 2 && element.front() == '[' && element.back() == ']' && table.contains(element);
}

}  // namespace

const std::shared_ptr<DataUtils>& DataUtils::sharedInstance()
{
    static const std::shared_ptr<DataUtils> instance = ModelBase::create<DataUtils>();
    return instance;
}

bool DataUtils::isValidPhone(const std::string& text)
{
    // The regexes are compiled once. Each one matches exactly 11 digits starting with 1, and the
    // text is valid if any single pattern matches the whole of it.
    static const std::regex patterns[] = {
        std::regex(R"(^1(3[0-9]|5[0-35-9]|8[025-9])\d{8}$)"),
        std::regex(R"(^1(34[0-8]|(3[5-9]|5[017-9]|8[278])\d)\d{7}$)"),
        std::regex(R"(^1(3[0-2]|5[256]|8[56])\d{8}$)"),
        std::regex(R"(^1((33|53|8[09])[0-9]|349)\d{7}$)"),
    };
    for (const auto& pattern : patterns)
        if (std::regex_match(text, pattern)) return true;
    return false;
}

platform::PixelImageRef DataUtils::scaleImage(const platform::PixelImageRef& image, float factor)
{
    // Null in, null out. lround rounds halves away from zero, so 101 pixels × 0.5 gives 51.
    if (!image) return nullptr;
    return image->scaled(static_cast<int>(std::lround(image->width() * factor)),
                         static_cast<int>(std::lround(image->height() * factor)));
}

std::optional<std::string> DataUtils::getMessageTime(const std::string& text)
{
    if (text.empty()) return std::nullopt;
    std::u16string units = platform::utf8ToUtf16(text);
    // 14 UTF-16 units is the length of "yyyyMMdd HH:mm", so any seconds after the minutes are cut
    // off before parsing.
    if (units.size() > 14) units.resize(14);
    auto moment = DateFormat("yyyyMMdd HH:mm").parse(platform::utf16ToUtf8(units));
    // An unparsable text gives a distance of 0 and so "刚刚". fabs makes future times read the same
    // as past ones.
    double distance = moment ? std::fabs(static_cast<double>(*moment) - platform::RunLoop::main().wallNow()) : 0;

    // Only the largest non-zero unit is shown. For example, 90061 s gives days 1, hours 1, minutes
    // 1, and so "1天前"; 3700 s gives "1小时前".
    int days = static_cast<int>(distance / 86400);
    int hours = static_cast<int>(distance / 3600 - 24.0 * days);
    int minutes = static_cast<int>(distance / 60 - 1440.0 * days - 60.0 * hours);
    if (days > 0) return format("%d天前", days);
    if (hours > 0) return format("%d小时前", hours);
    if (minutes > 0) return format("%d分钟前", minutes);
    return "刚刚";
}

std::optional<std::string> DataUtils::getChatTime(const std::string& text)
{
    return reformat(text, "yyyyMMdd HH:mm:ss", "yyyy-MM-dd HH:mm:ss");
}

std::optional<std::string> DataUtils::getFormatTime(const std::string& text)
{
    return reformat(text, "yyyyMMdd", "yyyy.MM.dd");
}

platform::ViewController* DataUtils::viewController(const platform::View* view)
{
    // The search starts at the parent and returns the first view that has a controller; a null
    // view gives null.
    for (const platform::View* v = view ? view->superview() : nullptr; v; v = v->superview())
        if (platform::ViewController* controller = v->viewController()) return controller;
    return nullptr;
}

Value DataUtils::getMessageArray(std::string_view text) const
{
    Value array = Value::array();
    getMessageRange(text, array);
    return array;
}

// A loop rather than recursion on the rest of the text: a text of many thousands of "[" must
// not run out of stack.
void DataUtils::getMessageRange(std::string_view text, const Value& array) const
{
    // Tokens are tried in matchOrder and the first one the text starts with wins, so their order
    // decides between overlapping tokens.
    const auto& tokens = EmojiTable::shared().matchOrder();
    while (!text.empty()) {
        size_t open = text.find('[');
        if (open == std::string_view::npos) {
            array.append(Value(text));
            return;
        }
        // The text before the '[' goes in as one run.
        if (open > 0) {
            array.append(Value(text.substr(0, open)));
            text.remove_prefix(open);
        }
        // When fewer than four UTF-16 units remain from the '[' onward, they go in as plain text
        // without being tried against any token.
        if (utf16UnitsUpTo(text, 4) < 4) {
            array.append(Value(text));
            return;
        }
        const std::string* match = nullptr;
        for (const std::string& token : tokens)
            if (text.starts_with(token)) {
                match = &token;
                break;
            }
        if (match) {
            array.append(Value(*match));
            text.remove_prefix(match->size());
        } else {
            array.append(Value("["));
            text.remove_prefix(1);
        }
    }
}

double DataUtils::getContentSize(const Value& array, double width) const
{
    const EmojiTable& table = EmojiTable::shared();
    const platform::Font font = platform::Font::system(kFontSize);
    GlyphWidthTable& widths = GlyphWidthTable::forFont(font);
    double x = 0, y = 0;
    auto place = [&](double pieceWidth) {
        // The wrap check comes before the piece is added, so a piece that starts at x ≤ width − 18
        // stays on that line. For example, three emoji at width 40 sit at x = 0 and 18, then wrap,
        // for a height of 48.
        if (x > width - kEmojiWidth) {
            x = 0;
            y += kLineHeight;
        }
        x += pieceWidth;
    };
    std::u16string units;
    for (const Value& element : array.elements()) {
        std::string text = element.toText();
        if (isEmojiToken(text, table)) {
            place(kEmojiWidth);
            continue;
        }
        // The buffer is reused across elements so it is not allocated again for each one.
        units.clear();
        platform::appendUtf8AsUtf16(units, text);
        for (size_t i = 0; i < units.size(); ++i) {
            char16_t unit = units[i];
            // A high surrogate counts as a pair start only when a low surrogate follows it.
            bool pairStart = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
                             units[i + 1] <= 0xDFFF;
            // A character outside the basic plane is two units: its width goes with the first,
            // the second is a glyph of no width.
            // Widths are found by code point: a long text costs a walk over it, not a lookup of
            // each character's bytes. A lone surrogate is measured as the text it converts to.
            const bool lone = !pairStart && unit >= 0xD800 && unit <= 0xDFFF;
            if (lone) {
                place(platform::TextMeasurer::glyphWidth(platform::utf16ToUtf8(std::u16string(1, unit)), font));
            } else {
                const char32_t character =
                    pairStart ? 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00) : unit;
                place(widths.width(character));
            }
            if (pairStart) {
                place(0);
                ++i;
            }
        }
    }
    // The last line's height is included, so an empty array measures 24.
    return y + kLineHeight;
}
