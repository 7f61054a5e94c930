#include "messaging/ChatRowHeights.h"

#include "core/DataUtils.h"
#include "messaging/MojiView.h"

#include <cmath>
#include <cstdlib>
#include <string>

using namespace platform;

namespace {

bool digits(std::string_view text, size_t from, size_t count, int& out)
{
    out = 0;
    for (size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

int daysInMonth(int y, int m)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date.
long long daysFromCivil(int y, int m, int d)
{
    y -= m <= 2;
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    long long doy = (153LL * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

}  // namespace

std::optional<long long> ChatRowHeights::civilSeconds(std::string_view date)
{
    // The school's times are local and the region keeps no summer time: the civil difference
    // is the elapsed one.
    if (date.size() != 17 || date[8] != ' ' || date[11] != ':' || date[14] != ':') return std::nullopt;
    int y, mo, d, h, mi, s;
    if (!digits(date, 0, 4, y) || !digits(date, 4, 2, mo) || !digits(date, 6, 2, d) || !digits(date, 9, 2, h) ||
        !digits(date, 12, 2, mi) || !digits(date, 15, 2, s))
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo) || h > 23 || mi > 59 || s > 59) return std::nullopt;
    return daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

std::optional<int> ChatRowHeights::cellHeight(const Value& row)
{
    switch (row["contentType"].toInt()) {
    case 1: {
        std::string scratch;
        // Laid out once per text and kept: reopening a chat does not walk its texts again. The
        // row's own text is measured, not a copy of it.
        double h = MojiView::keptSize(textOf(row["content"], scratch), kTextWidth).height;
        return std::max(70, static_cast<int>(std::floor(h + 40)));
    }
    case 2:
        return 115;
    case 3:
        return 25;
    default:
        return std::nullopt;
    }
}

std::string_view ChatRowHeights::textOf(const Value& value, std::string& scratch)
{
    if (value.isText()) return value.bytes();
    scratch = value.toText();
    return scratch;
}

bool ChatRowHeights::showsTime(const std::optional<std::string_view>& previous, std::string_view date)
{
    if (!previous) return true;
    std::optional<long long> a = civilSeconds(*previous), b = civilSeconds(date);
    // An unreadable date tells no gap.
    if (!a || !b) return false;
    return std::llabs(*b - *a) >= kTimeGapSeconds;
}

void ChatRowHeights::mark(const Value& row, const Value* previous)
{
    std::optional<int> height = cellHeight(row);
    std::string date = row["sendDate"].toText();
    std::optional<std::string> before;
    if (previous) before = (*previous)["sendDate"].toText();
    // A label whose date cannot be shown would be a blank band: the first row goes without.
    bool show = showsTime(before ? std::optional<std::string_view>(*before) : std::nullopt, date) &&
                DataUtils::getChatTime(date).has_value();
    if (show) height = height.value_or(0) + kTimeLabelHeight;
    if (height) row.set("height", std::to_string(*height));
    row.set("showTime", show);
}

void ChatRowHeights::markAll(const Value& rows)
{
    const Value* previous = nullptr;
    for (const Value& row : rows.elements()) {
        mark(row, previous);
        previous = &row;
    }
}
