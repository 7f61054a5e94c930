/*
 * Parses and formats times by a pattern read left to right. The field letters listed in kFields
 * each map to a struct tm member and a fixed digit width, and every other character must match the
 * text literally. parse builds local time with mktime, and format reads it back with localtime_r.
 * Both use fieldAt to find the fields.
 */
#include "core/DateFormat.h"

#include <array>
#include <cstdio>

namespace {

struct FieldSpec {
    std::string_view letters;
    int tm::*member;
    int offset;   // what the text shows minus what struct tm holds
    // low and high bound the value as written in the text, before the offset is taken off.
    int low, high;
};

// Each field takes exactly as many digits as it has letters. A "yy" or a single "M" is not a field
// and must appear literally in the text.
const std::array<FieldSpec, 6> kFields = {{
    {"yyyy", &tm::tm_year, 1900, 1, 9999},
    {"MM", &tm::tm_mon, 1, 1, 12},
    {"dd", &tm::tm_mday, 0, 1, 31},
    {"HH", &tm::tm_hour, 0, 0, 23},
    {"mm", &tm::tm_min, 0, 0, 59},
    {"ss", &tm::tm_sec, 0, 0, 59},
}};

const FieldSpec* fieldAt(std::string_view pattern, size_t at)
{
    // substr clamps at the end of the pattern, so a partial field near the end does not match.
    for (const FieldSpec& field : kFields)
        if (pattern.substr(at, field.letters.size()) == field.letters) return &field;
    return nullptr;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1–12; the MM range check and the January default both ensure that.
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

}  // namespace

DateFormat::DateFormat(std::string pattern) : pattern_(std::move(pattern)) {}

std::optional<std::time_t> DateFormat::parse(std::string_view text) const
{
    std::tm parts{};
    // Fields the pattern leaves out default to day 1 of January 1970 at 00:00:00.
    parts.tm_mday = 1;
    parts.tm_year = 70;
    size_t p = 0, t = 0;
    while (p < pattern_.size()) {
        if (const FieldSpec* field = fieldAt(pattern_, p)) {
            size_t width = field->letters.size();
            // Only plain digits are accepted, with no sign or padding spaces. For example,
            // "2024013" fails "yyyyMMdd" for lack of an eighth digit.
            if (t + width > text.size()) return std::nullopt;
            int value = 0;
            for (size_t i = 0; i < width; ++i) {
                char c = text[t + i];
                if (c < '0' || c > '9') return std::nullopt;
                value = value * 10 + (c - '0');
            }
            // A day up to 31 passes here; whether the month has that day is checked after the
            // loop.
            if (value < field->low || value > field->high) return std::nullopt;
            parts.*(field->member) = value - field->offset;
            p += width;
            t += width;
        } else {
            if (t >= text.size() || text[t] != pattern_[p]) return std::nullopt;
            ++p;
            ++t;
        }
    }
    // Any text left over after the pattern is used up makes the parse fail.
    if (t != text.size()) return std::nullopt;
    // 20230229 is rejected (29 > 28), while 20240229 is accepted.
    if (parts.tm_mday > daysInMonth(parts.tm_year + 1900, parts.tm_mon + 1)) return std::nullopt;
    parts.tm_isdst = -1;   // whatever daylight saving the zone has on that day
    std::time_t moment = std::mktime(&parts);
    // −1 is both mktime's failure value and the moment one second before the epoch, so it is kept
    // when the parsed year is 1969.
    if (moment == static_cast<std::time_t>(-1) && parts.tm_year != 69) return std::nullopt;
    return moment;
}

std::string DateFormat::format(std::time_t moment) const
{
    std::tm parts{};
    // If localtime_r fails, the result is an empty string.
    if (!localtime_r(&moment, &parts)) return {};
    std::string text;
    size_t p = 0;
    while (p < pattern_.size()) {
        if (const FieldSpec* field = fieldAt(pattern_, p)) {
            char digits[16];
            // Values are zero-padded to the field's letter count; for example, month 3 under "MM"
            // gives "03", and tm_year 124 plus 1900 gives "2024".
            std::snprintf(digits, sizeof digits, "%0*d", static_cast<int>(field->letters.size()),
                          parts.*(field->member) + field->offset);
            text += digits;
            p += field->letters.size();
        } else {
            text += pattern_[p++];
        }
    }
    return text;
}
