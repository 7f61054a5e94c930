/*
 * Expands a format in one pass: each "%@" takes the next value's description, "%%" gives one
 * per-cent sign, and any other character, a trailing lone "%" included, is copied as it stands.
 */
#include "core/StringFormat.h"

std::string stringWithFormat(std::string_view format, std::initializer_list<platform::Value> values)
{
    std::string text;
    const platform::Value* next = values.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            char kind = format[i + 1];
            if (kind == '%') {
                text += '%';
                ++i;
                continue;
            }
            if (kind == '@') {
                // A "%@" past the last value adds nothing.
                if (next != values.end()) text += (next++)->description();
                ++i;
                continue;
            }
        }
        text += format[i];
    }
    return text;
}
