#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

// Dates as the server's texts carry them, in local time: a pattern of the fields yyyy, MM, dd,
// HH, mm and ss (each exactly that many digits) between literal characters, such as
// "yyyyMMdd HH:mm" or "yyyy.MM.dd".
class DateFormat {
public:
    explicit DateFormat(std::string pattern);

    // The moment the text names in the local time zone; nothing unless the whole text follows
    // the pattern and names a real day and time.
    std::optional<std::time_t> parse(std::string_view text) const;
    std::string format(std::time_t moment) const;

private:
    std::string pattern_;
};
