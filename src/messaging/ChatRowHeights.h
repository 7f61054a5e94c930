#pragma once

#include "platform/base/Value.h"

#include <optional>
#include <string>
#include <string_view>

// The chat list's row heights and time labels, kept on each row as `height` ("%d") and
// `showTime`: a text row is as high as its laid-out text plus 40 (at least 70), a picture 115,
// a note 25, other kinds 0; a row shows its time when it is the first, or at least 300 whole
// seconds from the row before it, and is then 30 higher. A date that cannot be read (or shown)
// shows no time and tells no gap.
class ChatRowHeights {
public:
    static constexpr double kTextWidth = 150;
    static constexpr int kTimeGapSeconds = 300;
    static constexpr int kTimeLabelHeight = 30;

    // The base height; nothing for kinds the chat does not draw.
    static std::optional<int> cellHeight(const platform::Value& row);
    // A value as it reads as text, without a copy when it is text already (a chat's text may
    // be megabytes): scratch holds the reading of anything else.
    static std::string_view textOf(const platform::Value& value, std::string& scratch);
    // Whether a row dated `date` shows a time after a row dated `previous` (none for the first).
    static bool showsTime(const std::optional<std::string_view>& previous, std::string_view date);
    // Marks one row, following the row before it (absent for the first).
    static void mark(const platform::Value& row, const platform::Value* previous);
    // Marks every row of the list in order.
    static void markAll(const platform::Value& rows);
    // "yyyyMMdd HH:mm:ss" as seconds on a civil (time-zone free) scale; nothing when unreadable.
    static std::optional<long long> civilSeconds(std::string_view date);
};
