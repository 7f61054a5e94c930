// Date texts from the server as DateFormat reads them, with the patterns the screens use and
// one the input brings; and the list times made from them.
#include "core/DataUtils.h"
#include "core/DateFormat.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

constexpr const char* kPatterns[] = {"yyyyMMdd HH:mm", "yyyyMMdd HH:mm:ss", "yyyyMMdd", "yyyy.MM.dd",
                                     "yyyy-MM-dd HH:mm:ss", "HH:mm"};

// A text the pattern reads names one moment, which the pattern writes back as the same text.
void parseAndWrite(const DateFormat& format, const std::string& text)
{
    if (std::optional<std::time_t> moment = format.parse(text)) {
        if (format.format(*moment) != text) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Without daylight saving every local time names exactly one moment.
    static const bool utc = [] { return setenv("TZ", "UTC", 1) == 0 && (tzset(), true); }();
    (void)utc;
    FuzzedDataProvider input(data, size);
    std::string pattern = input.ConsumeRandomLengthString(32);
    std::string text = input.ConsumeRemainingBytesAsString();
    for (const char* known : kPatterns) parseAndWrite(DateFormat(known), text);
    // Patterns come from the code; one that names a field twice reads the last, so only the
    // reading itself is tried on those.
    DateFormat any(pattern);
    if (std::optional<std::time_t> moment = any.parse(text)) (void)any.format(*moment);
    (void)DataUtils::getMessageTime(text);
    (void)DataUtils::getChatTime(text);
    (void)DataUtils::getFormatTime(text);
    return 0;
}
